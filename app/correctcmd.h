// `radlot correct --week FILE [UPLOAD]`: the rows corrected against the
// result of the week, from the operator's draw file (the payouts estimated by
// the week's model) or from the operator's result file (the payouts the
// operator really made), and the two side by side when both are at hand.
#pragma once

#include <cstdint>
#include <string>

#include "app/worthcmd.h"
#include "week/worth.h"

namespace app {

// A week settled: what a record of the season keeps.
struct Settlement {
    std::string game;        // "Stryktipset"
    int64_t drawNumber = 0;  // 0 when the files give none
    std::string closeDate;   // "2026-09-05", from the files' regCloseTime; empty when unknown
    std::string result;      // "XX21XX211221X"
    int64_t rows = 0;
    int64_t costOre = 0;                      // rows x the price of a row, in öre
    int bestRight = 0;                        // the most right signs of any row (0 without rows)
    int64_t rowsAt[week::PRIZE_LEVELS] = {};  // the rows with 13, 12, 11 and 10 right
    int64_t winningsOre = 0;                  // the rows' winnings in öre (an estimate rounded to the öre)
    bool actual = false;                      // the operator's payouts, not the model's
    // Each level as settled: the operator's winners and payout per row, or
    // the public's expected winners and the model's payout per row.
    double winners[week::PRIZE_LEVELS] = {};
    double payoutPerRow[week::PRIZE_LEVELS] = {};  // kronor
};

struct CorrectWeekOptions {
    const char* weekFile = nullptr;    // --week FILE: a draw file or a result file (- for standard input)
    const char* resultFile = nullptr;  // --result FILE beside --week DRAW
    const char* uploadFile = nullptr;  // the rows of this upload file instead of play1.pl1
    bool json = false;                 // --json
    GameOptions game;                  // the model's rules, for the estimate
};

// The week settled without a word on standard output: false with `status`
// (1 or 2, the message given) when it cannot be. A result file named
// "{game}-{N}-result.json" finds the draw file "{game}-{N}.json" beside it
// for the estimate, when there is one of the same draw.
bool SettleWeek(const CorrectWeekOptions& options, Settlement& settlement, int& status);

// The command: settles the week and shows it (or writes it as one JSON
// object). `correct --fetch` runs it on the result file it saved.
int CorrectWeekCommand(const CorrectWeekOptions& options);

}  // namespace app
