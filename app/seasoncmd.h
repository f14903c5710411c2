// The season's files beside play1.pl1 (week/season.h): the copy of the rows
// an export keeps for the week play1.week names, the record of the settled
// weeks, and `radlot season`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rows/rowsystem.h"
#include "week/season.h"

namespace app {

// Keeps `text`, the upload file just exported for the game whose line is
// `gameLine`, as the copy of the week that play1.week names, when it names
// that game and a draw and play1.pl1 still holds its odds. Written whole or
// not at all. `kept` is the copy's name when it was kept; the answer is empty,
// or one line that says why no copy could be kept (the export stands).
std::string KeepWeekCopy(const rows::RowSystem& sys, const char* gameLine, const std::string& text, std::string& kept);

// For `correct`: the kept copy of the week's rows to correct (`kept`, empty
// when there is none or an UPLOAD names the rows). False with `status` (the
// message given) when a file is there that radlot does not take back as its
// own.
bool SeasonRowsToCorrect(std::string_view game, int64_t draw, const char* uploadName, std::string& kept, int& status);

// For `correct`, once the rows are corrected: records the settled week in the
// season when its rows are known to be the week's played (the kept copy, or
// play1.pl1 while play1.week names the week), and otherwise says why not; the
// rows of an UPLOAD are never recorded. 0, or 1 when the week could not be recorded. quiet: standard output
// is another's (`correct --json`), the line that says what was recorded goes
// to standard error.
int SettleInSeason(const week::SeasonWeek& week, bool uploadGiven, bool fromKeptCopy, bool quiet = false);

// The kept copy of a week's rows to correct: `name` is empty when there is
// none. False with the problem when a file is there that radlot does not take
// back as its own (a link, a pipe, another user's file).
bool KeptCopyToCorrect(std::string_view game, int64_t draw, std::string& name, std::string& problem);

// True when play1.week names the game and draw and play1.pl1 still holds that
// week's odds: the rows of play1.pl1 are that week's.
bool RowFileHoldsWeek(std::string_view game, int64_t draw);

// Records a settled week in season/season.tsv, holding the lock of
// play1.pl1's writers from the read to the rename. Prints what was recorded
// on standard output (standard error when quiet); 0, or 1 with the message
// when the week could not be recorded (nothing lost: the record stays as it
// was).
int RecordSettledWeek(const week::SeasonWeek& week, bool quiet = false);

// `radlot season [--json]`.
int SeasonCommand(bool json);

// The season as the page's panel shows it: the JSON of `radlot season
// --json`, the weeks played and not yet settled ("Stryktipset 4972"), and the
// notes of what could not be read.
void SeasonNow(std::string& json, std::vector<std::string>& unsettled, std::vector<std::string>& notes);

}  // namespace app
