// What every command of the command line shares: its messages and exit
// statuses, reading an input file, and the one way play1.pl1 is loaded and
// saved, with the checks and the safe save of the full-screen program, and
// the rows a correction counts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rows/rowsystem.h"
#include "week/weekfile.h"
#include "week/worth.h"

namespace app {

// The short usage, shown after a usage error.
extern const char* const USAGE;

// Standard output must take everything: a full disk is a failure too.
// `status` when it did, else 1 with a message.
int Finish(int status);
// A usage error: the problem, the short usage and a hint; status 2.
int UsageError(const std::string& problem);
// Data that cannot be used: the message; status 1.
int DataError(const std::string& message);
// A note on standard error that changes no status.
void Note(const std::string& message);
// The system's word for the last failure, " (...)", when it gave one.
std::string Cause();

// The system in play1.pl1, checked as at start: the defaults first, then the
// file over them. A missing file keeps the defaults unless it is needed;
// false with `status` set (the message given) when the file cannot be used.
bool LoadSystem(rows::RowSystem& sys, bool needed, int& status);
// Saves the rows and settings to play1.pl1 the safe way, in turn with every
// other writer and with signals held back meanwhile: 0, or 1 with a message
// when nothing was written (play1.pl1 changed since the command read it,
// another writer kept it locked, the write failed).
int SaveSystem(const rows::RowSystem& sys);

// The largest odds file and draw file read (by the commands, and by the
// browser edition's file buttons), and what a refusal calls each.
constexpr size_t ODDS_FILE_LIMIT = 1 << 20;  // far more than 13 lines need
constexpr const char* ODDS_FILE_KIND = "an odds file";
constexpr size_t WEEK_FILE_LIMIT = 4 << 20;  // the operator's draw data with room to spare
constexpr const char* WEEK_FILE_KIND = "a draw file";
// The problem of a file larger than the limit of its kind `what`.
std::string TooLargeFor(const char* what);

// The whole of a text file, or of standard input for "-", read blocking (a
// pipe waits for its writer), at most `limit` bytes; `what` names the kind of
// file in the problem when it is larger.
bool ReadTextFile(const char* name, size_t limit, const char* what, std::string& text, std::string& problem);
// How a FILE operand is named in messages: "standard input" for "-".
std::string InputName(const char* name);

// The largest upload file read.
constexpr size_t UPLOAD_FILE_LIMIT = 1 << 20;  // some 37,000 rows
// The rows of the upload file FILE (- for standard input); false with
// `status` set (the message given) when it cannot be read or a line is wrong.
bool ReadUploadFile(const char* fileName, std::vector<week::Row>& rows, int& status);
// The rows `correct` counts: those of the upload file FILE, or (for null)
// those of play1.pl1, with a note when some have empty cells. False with
// `status` (the message given) when they cannot be had.
bool RowsToCorrect(const char* fileName, std::vector<week::Row>& rows, int& status);
// The correction's lines, "13 rätt: n" down to "10 rätt: n", of the rows
// against the result (an empty cell is never right).
void PrintCorrection(const rows::Sign result[rows::MATCH_COUNT], const std::vector<week::Row>& rows);
// The operator's draw file (- for standard input) read and checked; false
// with `status` set (the message given) when it cannot be used.
bool ReadWeekFile(const char* fileName, week::WeekRead& week, int& status);

}  // namespace app
