// What every command of the command line shares: its messages and exit
// statuses, reading an input file, and the one way play1.pl1 is loaded and
// saved, with the checks and the safe save of the full-screen program, and
// the rows a correction counts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rows/rowsystem.h"
#include "week/weekfile.h"
#include "week/worth.h"

namespace app {

// Standard output must take everything: a full disk is a failure too.
// `status` when it did, else 1 with a message.
int Finish(int status);
// A usage error: the problem, the usage of the command at hand (of every
// command before one is known) and a hint; status 2.
int UsageError(const std::string& problem);
// The usage UsageError shows from now on: the lines of one command.
void SetUsage(const std::string& usage);
// Data that cannot be used: the message; status 1.
int DataError(const std::string& message);
// A note on standard error that changes no status.
void Note(const std::string& message);
// The system's word for the last failure, " (...)", when it gave one.
std::string Cause();

// What an option (or an operand written in capitals, such as R) takes: its
// kind, its range and the words that say so, the same in --help and in the
// usage error of a value out of range.
enum class OptionKind {
    FLAG,    // no value
    TEXT,    // a value the command reads itself
    COUNT,   // a whole number lo..hi, digits only
    AMOUNT,  // a decimal number lo..hi ('.' or ',' before the decimals)
};
struct OptionSpec {
    const char* name;   // "rows" for --rows; "R" for the operand R
    char letter;        // -o for --output, or 0
    const char* value;  // the value's name in the usage, "N"; null for a flag
    OptionKind kind;
    double lo;         // a count's or amount's least value
    double hi;         // its largest (infinity for none)
    bool aboveLo;      // an amount above lo, lo itself not taken
    int decimals;      // an amount's most decimals, or -1 for any
    const char* what;  // "a number of rows": what the value is
};
// The one table of the command line's options; null for a name not in it.
const OptionSpec* FindOption(std::string_view name);
// Every option in the table, in its order.
const std::vector<OptionSpec>& AllOptions();
// "--rows N" (or "-o, --output FILE", "R"): the option as the usage writes it.
std::string OptionLabel(const OptionSpec& spec);
// "a number of rows, 2..1008": what the option takes, with its range.
std::string OptionHelp(const OptionSpec& spec);

// The one parser of counts: digits only (at most 9), within lo .. hi.
bool ParseCount(std::string_view text, long lo, long hi, long& value);
// The one parser of decimal amounts: digits (at most 12) with maybe a '.'
// (or a ',' when `comma`) before at most `decimals` decimals (-1: any); no
// sign, so never below 0.
bool ParseAmount(std::string_view text, bool comma, int decimals, double& value);
// The option's value `text` (given) as a count or an amount in the option's
// range; false with `status` set to the usage error, the one message for a
// value that is not in range: "--rows takes a number of rows, 2..1008, not '1'".
bool CountOption(const char* name, const char* text, long& value, int& status);
bool AmountOption(const char* name, const char* text, double& value, int& status);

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
