// The result of a draw as the pools operator publishes it once the round is
// settled: the JSON whose "result" holds the 13 events' outcomes and the
// distribution, the winners and the payout per row of 13, 12, 11 and 10
// right. Money is kept exact, in öre.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rows/rowsystem.h"
#include "week/weekfile.h"
#include "week/worth.h"

namespace week {

constexpr int RESULT_LEVELS = PRIZE_LEVELS;  // 13, 12, 11 and 10 right

struct ResultMatch {
    std::string teams;                        // eventDescription, printable; empty when none
    Outcome outcome = Outcome::OPEN;          // FINAL, BY_LOT or CANCELLED in a file read well
    rows::Sign resultSign = rows::SIGN_NONE;  // FINAL and BY_LOT: 1, X or 2
};

struct ResultLevel {
    int64_t winners = 0;  // the rows with that many right, all the players'
    int64_t amount = 0;   // the payout per row, in öre
};

struct ResultRead {
    bool ok = false;
    bool notFinal = false;                               // refused because the result is not yet settled
    std::string problem;                                 // what is wrong and where, printable
    int64_t drawNumber = 0;                              // 0 when the file gives none
    std::string productName;                             // printable; empty when none
    bool hasNetSale = false;                             // currentNetSale given
    uint64_t netSale = 0;                                // in öre
    std::string regCloseTime;                            // as the file gives it, printable; may be empty
    std::array<ResultMatch, rows::MATCH_COUNT> matches;  // by event number
    std::array<ResultLevel, RESULT_LEVELS> levels;       // 13 right first
};

// True when the text is a JSON object with a member "result": the shape of a
// result file (a draw file has "draw", "draws" or "drawEvents"). Looks no
// further; ReadResultText says what is wrong with it.
bool LooksLikeResult(std::string_view text);

// Reads the operator's result: {"result": {"drawNumber", "productName",
// "currentNetSale", "regCloseTime", "cancelled", "events": [...],
// "distribution": [...]}}. Each of the 13 events, placed by its eventNumber
// 1..13: its sign from "outcome" ("1", "X" or "2"); a cancelled event
// (cancelled true) with an outcome has that sign drawn by lot, without one it
// is CANCELLED (the file is still read: the caller names it). Each level from
// the distribution's entry whose name is "13 rätt" .. "10 rätt": "winners",
// a whole number, and "amount", a decimal text with a comma ("764705,00") or
// a whole number, at most two decimals.
//
// Refused, with the problem named: text that is not JSON, an object without
// "result", a cancelled draw, events that are not 13 distinct numbers 1..13,
// an outcome other than 1, X or 2, a level given twice, winners or an amount
// that are no such number. A result not yet settled (an event not cancelled
// without its outcome, a level missing from the distribution) is refused
// with notFinal set.
ResultRead ReadResultText(std::string_view text);

// The result row of a file read well: false when a match is cancelled
// without a sign drawn by lot (its sign is then SIGN_NONE).
bool ResultRow(const ResultRead& read, rows::Sign result[rows::MATCH_COUNT]);

// Rows against a result row (a sign other than 1, X or 2 is never right):
// the rows with 13, 12, 11 and 10 right, the best row's right signs, and
// their winnings at the result's payouts.
struct RowsSettled {
    int64_t rowsAt[RESULT_LEVELS] = {};
    int bestRight = 0;
    int64_t winningsOre = 0;  // sum over the rows of their level's amount; 0 from CountRight
};
RowsSettled CountRight(const rows::Sign result[rows::MATCH_COUNT], const std::vector<Row>& rows);
RowsSettled SettleRows(const ResultRead& read, const rows::Sign result[rows::MATCH_COUNT],
                       const std::vector<Row>& rows);

// "764705.00": öre as kronor with two decimals.
std::string KronorText(int64_t ore);

}  // namespace week
