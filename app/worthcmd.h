// `radlot worth`: what the rows of play1.pl1 (or of an upload file) are
// worth in the week's pool, or the rows of the highest expected return; and
// the game's rules with their overrides, which `draw --min-return` shares.
#pragma once

#include <string>
#include <string_view>

#include "week/weekfile.h"
#include "week/worth.h"

namespace app {

// The overrides of a game's rules as given on the command line (null: not
// given): --return P (percent), --split A,B,C,D (percent for 13, 12, 11 and
// 10 right), --min-payout K (kronor), --jackpot KR (kronor added to the
// 13-right pool).
struct GameOptions {
    const char* returnPercent = nullptr;
    const char* split = nullptr;
    const char* minPayout = nullptr;
    const char* jackpot = nullptr;
    bool Given() const {
        return returnPercent != nullptr || split != nullptr || minPayout != nullptr || jackpot != nullptr;
    }
};

// The overrides read: 0, or 2 after a usage error was given.
struct GameOverrides {
    bool hasReturn = false;
    double returnShare = 0;
    bool hasSplit = false;
    double split[week::PRIZE_LEVELS] = {};
    bool hasMinPayout = false;
    double minPayout = 0;
    double jackpot = 0;  // kronor, 0 when not given
};
int ReadGameOptions(const GameOptions& options, GameOverrides& overrides);

// The model of a week read well, by its game's rules and the overrides:
// false with `status` 1 (the message given, naming the file) when the week
// lacks what the model needs or names a game of unknown rules without
// --return and --split.
bool WeekModel(const week::WeekRead& week, const char* fileName, const GameOverrides& overrides,
               week::WorthModel& model, int& status);

struct WorthOptions {
    const char* weekFile = nullptr;    // --week FILE
    const char* uploadFile = nullptr;  // the rows of this upload file instead of play1.pl1
    const char* top = nullptr;         // --top N
    bool json = false;                 // --json
    GameOptions game;
};
int WorthCommand(const WorthOptions& options);

}  // namespace app
