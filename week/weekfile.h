// The week as the pools operator publishes it: the JSON of one draw, saved
// from the operator's public draw data, with the 13 events (teams, odds and
// the public's distribution, "svenska folket"), the net sale and the price of
// a row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "rows/rowsystem.h"

namespace week {

// What the file says of a match's result.
enum class Outcome {
    OPEN,       // no final result (not started, under way, or a score that cannot be read)
    FINAL,      // the full-time score is given
    BY_LOT,     // cancelled, the sign drawn by lot given
    CANCELLED,  // cancelled, no sign given
};

struct WeekMatch {
    std::string teams;           // "Arsenal - Chelsea", printable; empty when the file names none
    bool hasOdds = false;        // decimal odds for 1, X and 2
    bool fromStartOdds = false;  // taken from startOdds, for want of odds
    int64_t oddsMicro[3] = {};   // the odds in millionths
    bool hasPublic = false;      // the public's distribution
    int32_t publicPercent[3] = {};
    bool fromPublic = false;   // no odds: the probabilities are the public's
    int16_t perMille[3] = {};  // the probabilities the week sets, adding up to 1000
    Outcome outcome = Outcome::OPEN;
    rows::Sign resultSign = rows::SIGN_NONE;  // FINAL and BY_LOT: 1, X or 2
    int goals[2] = {};                        // FINAL: home and away
    std::string state;                        // OPEN: the file's word for the match's state, printable; may be empty
};

struct WeekRead {
    bool ok = false;
    std::string problem;                               // what is wrong and where, printable
    int64_t drawNumber = 0;                            // 0 when the file gives none
    std::string productName;                           // the game ("Stryktipset"), printable; empty when none
    bool hasNetSale = false;                           // currentNetSale given
    uint64_t netSale = 0;                              // in hundredths
    bool hasRowPrice = false;                          // rowPrice given
    uint64_t rowPrice = 0;                             // in hundredths, above 0
    bool rowPriceAssumed = false;                      // the older shape gives none: a row of 1,00
    std::string regCloseTime;                          // when the draw closes, as the file gives it; may be empty
    std::array<WeekMatch, rows::MATCH_COUNT> matches;  // by event number
};

// Reads the draw's JSON: an object with drawEvents, or one whose "draw" holds
// them, or one whose "draws" list holds them in its first element (an empty
// list: no open draw). drawNumber, productName, currentNetSale and rowPrice
// are read beside drawEvents. Each of the 13 events, placed by its
// eventNumber 1..13 whatever their order: the teams from eventDescription or
// match.participants (type "home" and "away", name or else mediumName); odds
// (or, when it is missing or empty, startOdds) with "one", "x" and "two" as
// texts with a decimal comma ("1,83") or numbers; svenskaFolket with "one",
// "x" and "two" as whole percentages ("58").
//
// The older shape is read too: "draws" whose first element holds "events",
// each with description, odds and the public's distribution under "home",
// "draw" and "away", and turnover for the net sale; without rowPrice a row
// costs 1,00.
//
// The result, where the file has one: the full-time score from the entry of
// match.result whose sportEventResultType is "Fulltime", or the "Current"
// one once match.sportEventStatus is "Ended" (in the older shape the event's
// outcomeScore, "2-1"); a cancelled event (cancelled true) takes its outcome
// (1, X or 2) as the sign drawn by lot. A result never makes the file
// unusable: a match without one is OPEN.
//
// regCloseTime is kept as the text it is ("2026-09-05T15:59:00+02:00").
// Other fields are not looked at. The probabilities are the odds' inverses
// with the margin spread evenly, or for a match without any odds the
// public's shares. Anything that cannot be used makes ok false with the
// problem named (for text that is not JSON, its line and column).
WeekRead ReadWeekText(std::string_view text);

}  // namespace week
