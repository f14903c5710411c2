// The week's commands: `radlot week` (the operator's draw file into
// play1.pl1), `radlot draw` (every row drawn without the screen, optionally
// held to a value limit or a least expected return) and `radlot rsystem` (a playable R-system as the
// rows). Each returns the exit status: 0 done, 1 the data could not be used
// (play1.pl1 unchanged), 2 a usage error.
#pragma once

#include <string>

#include "app/worthcmd.h"
#include "rows/rowsystem.h"
#include "week/weekfile.h"

namespace app {

int WeekCommand(const char* fileName);

struct DrawOptions {
    const char* rows = nullptr;        // --rows N, or null
    const char* weekFile = nullptr;    // --week FILE, or null
    const char* maxWinners = nullptr;  // --max-winners W, or null
    const char* minReturn = nullptr;   // --min-return R, or null
    GameOptions game;                  // the rules for --min-return
};
int DrawCommand(const DrawOptions& options);

// argv0: how the program was started, to find its R-system tables.
int RsystemCommand(const char* r, const char* guards, const char* argv0);

// One match of the week in 80 columns, as `radlot week` shows it: number,
// teams, probabilities, the public's play and each sign's value (probability
// over the public's share; the best marked with '*').
std::string WeekMatchLine(int m, const week::WeekMatch& match);
// Writes play1.week beside play1.pl1: the week's game and draw and the odds
// now in `sys`. Empty, or what went wrong.
std::string SaveWeekGame(const week::WeekRead& week, const rows::RowSystem& sys);
// The upload file's game line for the rows in `sys`: the game of the week
// whose odds play1.pl1 still holds (play1.week), else "Stryktipset". `note`
// tells why a week's game was not taken, or is empty.
const char* GameOfWeek(const rows::RowSystem& sys, std::string& note);

// The generator's targets from MatchOdds: the expected numbers of 1s, Xs and
// 2s rounded to half units adding up to 13 signs, each tolerance 1.
void SetTargetsFromOdds(rows::RowSystem& sys);
// "'1' = 6.5±1  'X' = 3.5±1  '2' = 3±1": the targets and tolerances in force.
std::string TargetsText(const rows::RowSystem& sys);
// "'1' = 6.71  'X' = 3.37  '2' = 2.92": the expected numbers of MatchOdds.
std::string ExpectedText(const rows::RowSystem& sys);
// True when an expected number lies further from its target than the
// tolerance allows.
bool TargetsMissTheOdds(const rows::RowSystem& sys);

}  // namespace app
