/*
 * Holds what the commands share: the table of options, the parsing of numbers, the messages with
 * their exit statuses, and the reading and saving of files. An option's range stands once in
 * OPTIONS and serves both the checks in CountOption and AmountOption and the wording of the help
 * and the errors. Most readers that take a status print the message themselves and return false,
 * so the caller returns the status and adds nothing; ReadTextFile hands its problem back instead.
 * UsageError shows the usage last given to SetUsage.
 */
#include "app/cliio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "correct/reduce.h"
#include "correct/rtable.h"
#include "correct/tally.h"
#include "platform/files.h"
#include "rows/rowfile.h"
#include "rows/rowsystem.h"
#include "ui/printable.h"
#include "week/uploadfile.h"
#include "week/weekfile.h"

namespace app {

namespace {

// The usage shown after a usage error: the command's once it is known.
std::string& ShownUsage() {
    // Made at the first call and kept until the program ends; it is empty until SetUsage fills it.
    static std::string Shown;
    return Shown;
}

// Infinity lets the test value <= hi hold for every amount, so an open range needs no case of its
// own there; RangeText asks for it to write "or more".
constexpr double NO_END = std::numeric_limits<double>::infinity();

// Filled by position: name, letter (0 for none), the word for the value, kind, lowest, highest,
// whether the lowest is itself excluded, decimals (-1 for no limit) and the text of the help. The
// bounds are not read for TEXT and FLAG. A name with a capital, such as R, is an operand and is
// shown without dashes.
const std::vector<OptionSpec> OPTIONS = {
    {"output", 'o', "FILE", OptionKind::TEXT, 0, 0, false, -1, "the file the export writes (- for standard output)"},
    {"game", 0, "GAME", OptionKind::TEXT, 0, 0, false, -1, "the game: stryktipset or europatipset"},
    {"targets", 0, nullptr, OptionKind::FLAG, 0, 0, false, -1, "also set the sign targets from the odds"},
    {"week", 0, "FILE", OptionKind::TEXT, 0, 0, false, -1,
     "the operator's draw file (correct: or result file; - for standard input)"},
    {"result", 0, "RESULT", OptionKind::TEXT, 0, 0, false, -1, "the operator's result file beside --week's draw file"},
    {"json", 0, nullptr, OptionKind::FLAG, 0, 0, false, -1, "the figures as one JSON object"},
    {"fetch", 0, nullptr, OptionKind::FLAG, 0, 0, false, -1, "fetch the file from the pools operator"},
    {"draw", 0, "N", OptionKind::COUNT, 1, 999999999, false, -1, "a draw number"},
    {"rows", 0, "N", OptionKind::COUNT, 2, rows::MAX_ROWS, false, -1, "a number of rows"},
    {"top", 0, "N", OptionKind::COUNT, 1, rows::MAX_ROWS, false, -1, "a number of rows"},
    {"max-winners", 0, "W", OptionKind::AMOUNT, 0, NO_END, true, 3, "the most expected 13-right winners of a row"},
    {"min-return", 0, "R", OptionKind::AMOUNT, 0, NO_END, false, -1, "an amount in kronor per row"},
    {"return", 0, "P", OptionKind::AMOUNT, 0, 100, false, -1, "the percent of the net sale paid back"},
    {"split", 0, "A,B,C,D", OptionKind::TEXT, 0, 0, false, -1,
     "four percentages for 13, 12, 11 and 10 right, such as 40,15,12,25"},
    {"min-payout", 0, "K", OptionKind::AMOUNT, 0, NO_END, false, -1, "the least payout per row in kronor"},
    {"jackpot", 0, "KR", OptionKind::AMOUNT, 0, NO_END, false, -1, "the kronor added to the 13-right pool"},
    {"guarantee", 0, "G", OptionKind::COUNT, correct::GUARANTEE_LOW, correct::GUARANTEE_HIGH, false, -1,
     "the number right guaranteed"},
    {"R", 0, "R", OptionKind::COUNT, correct::R_MIN, correct::R_MAX, false, -1, "the number of full covers"},
};

// Prints no decimals, so a bound in the table has to be a whole number or the help would show a
// rounded one.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string RangeText(const OptionSpec& spec) {
    std::string range;
    // Gives "above 0 with at most 3 decimals" for max-winners, "0 or more" for min-return and
    // "0..100" for return. A range that excludes its lowest value is written without its upper
    // end.
    if (spec.aboveLo)
        range = "above " + Number(spec.lo);
    else if (spec.hi == NO_END)
        range = Number(spec.lo) + " or more";
    else
        range = Number(spec.lo) + ".." + Number(spec.hi);
    if (spec.decimals >= 0) range += " with at most " + std::to_string(spec.decimals) + " decimals";
    return range;
}

bool IsOperand(const OptionSpec& spec) { return spec.name[0] >= 'A' && spec.name[0] <= 'Z'; }

// Uses the help's own words, so --return 150 is answered with: --return takes the percent of the
// net sale paid back, 0..100, not '150'.
int ValueError(const OptionSpec& spec, const char* text) {
    return UsageError((IsOperand(spec) ? std::string(spec.name) : std::string("--") + spec.name) + " takes " +
                      OptionHelp(spec) + ", not '" + ui::Printable(text, 20) + "'");
}

}  // namespace

// Takes the long name without dashes and returns null for an unknown one. The pointer leads into
// OPTIONS and stays good until the program ends.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& spec : OPTIONS)
        if (name == spec.name) return &spec;
    return nullptr;
}

const std::vector<OptionSpec>& AllOptions() { return OPTIONS; }

// Gives "-o, --output FILE", "--json" for a flag, and plain "R" for an operand.
std::string OptionLabel(const OptionSpec& spec) {
    if (IsOperand(spec)) return spec.name;
    std::string label = spec.letter != 0 ? std::string("-") + spec.letter + ", " : std::string();
    label += std::string("--") + spec.name;
    if (spec.value != nullptr) label += std::string(" ") + spec.value;
    return label;
}

std::string OptionHelp(const OptionSpec& spec) {
    if (spec.kind == OptionKind::COUNT || spec.kind == OptionKind::AMOUNT)
        return std::string(spec.what) + ", " + RangeText(spec);
    return spec.what;
}

bool ParseCount(std::string_view text, long lo, long hi, long& value) {
    // Nine digits are at most 999999999, which fits a long of 32 bits, so the sum below cannot
    // overflow. Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // value has been written by now even if it is out of range, so it means something just when
    // the answer is true.
    return value >= lo && value <= hi;
}

// Reads digits with at most one decimal mark and takes no sign, blank or exponent, so the result
// cannot be negative. value is written on success alone.
bool ParseAmount(std::string_view text, bool comma, int decimals, double& value) {
    double whole = 0;
    double scale = 1;
    int after = -1;  // decimals read, -1 before the mark
    int digits = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            // Counts the digits on both sides of the mark together.
            if (++digits > 12) return false;
            if (after >= 0) {
                // With a limit of 3, the fourth decimal of 0.1234 is refused. Without a limit
                // after stays at 0, which is enough to show that the mark has been passed.
                if (decimals >= 0 && ++after > decimals) return false;
                scale /= 10;
                // For 2.5 the whole is 2 when the mark comes, scale falls from 1 to 0.1, and 5 *
                // 0.1 brings it to 2.5.
                whole += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else if ((c == '.' || (comma && c == ',')) && after < 0) {
            // A second mark does not get here, because after is no longer -1, and so ends in the
            // refusal below.
            after = 0;
        } else {
            return false;
        }
    }
    // Refuses an empty text and a lone mark, while "5." and ".5" pass.
    if (digits == 0) return false;
    value = whole;
    return true;
}

// name has to be in OPTIONS with bounds that fit a long. On false the message has been printed and
// status is set; on true status is left alone.
bool CountOption(const char* name, const char* text, long& value, int& status) {
    const OptionSpec& spec = *FindOption(name);
    if (ParseCount(text, static_cast<long>(spec.lo), static_cast<long>(spec.hi), value)) return true;
    status = ValueError(spec, text);
    return false;
}

bool AmountOption(const char* name, const char* text, double& value, int& status) {
    const OptionSpec& spec = *FindOption(name);
    // Takes a comma as well as a point, so 2,5 equals 2.5. A 0 is refused for max-winners, which
    // must lie above its lowest value, but accepted for min-return.
    if (ParseAmount(text, true, spec.decimals, value) && (spec.aboveLo ? value > spec.lo : value >= spec.lo) &&
        value <= spec.hi)
        return true;
    status = ValueError(spec, text);
    return false;
}

void SetUsage(const std::string& usage) { ShownUsage() = usage; }

// Belongs after the last print of a command. Output is buffered, so a full disk may show up no
// earlier than at this flush; ferror also finds a write that failed before it.
int Finish(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "radlot: standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}

int UsageError(const std::string& problem) {
    // The usage text ends with its own line break, which is why none stands between the two %s and
    // the last sentence.
    std::fprintf(stderr, "radlot: %s\n%sTry 'radlot --help' for more.\n", problem.c_str(), ShownUsage().c_str());
    return 2;
}

int DataError(const std::string& message) {
    std::fprintf(stderr, "radlot: %s\n", message.c_str());
    return 1;
}

// Returns no status, unlike the two above: the command goes on and its outcome does not change.
void Note(const std::string& message) { std::fprintf(stderr, "radlot: %s\n", message.c_str()); }

// Reads errno as it is now, so the caller should set it to 0 before the action it reports on and
// ask before another call changes it.
std::string Cause() { return errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : std::string(); }

bool LoadSystem(rows::RowSystem& sys, bool needed, int& status) {
    // Done before the read, so that an absent file that is not needed leaves the initial system in
    // sys and not leftovers.
    rows::InitRowsAndSettings(sys);
    std::string problem;
    switch (rows::ReadRowFile(sys, &problem)) {
        case rows::ROW_FILE_LOADED: return true;
        case rows::ROW_FILE_ABSENT:
            if (!needed) return true;
            status = DataError(std::string(rows::ROW_FILE_NAME) + ": no such file in this folder");
            return false;
        // Every other answer of the read ends here, even when the file was not needed: a row file
        // that is there but cannot be used is an error for all callers.
        default: status = DataError(std::string(rows::ROW_FILE_NAME) + ": " + problem + "; nothing used"); return false;
    }
}

// Returns 0 for a finished save and otherwise the status of a message already printed, so callers
// just pass it on.
int SaveSystem(const rows::RowSystem& sys) {
    errno = 0;
    // Set by the save and read just for the wording when no lock could be taken.
    bool onFolder = false;
    switch (rows::SaveRowFileChecked(sys, &onFolder)) {
        case rows::SAVE_DONE: return 0;
        case rows::SAVE_CHANGED:
            return DataError(std::string(rows::ROW_FILE_NAME) +
                             ": changed by another program while radlot worked on it; nothing written, run the "
                             "command again");
        case rows::SAVE_BUSY:
            return DataError(std::string(rows::ROW_FILE_NAME) + ": another program held it locked for " +
                             std::to_string(rows::ROW_FILE_LOCK_WAIT_MS / 1000) +
                             " seconds; nothing written, run the command again");
        case rows::SAVE_NO_LOCK:
            // Every writer locks the same thing; one that cannot wait its turn writes nothing.
            return DataError(std::string(rows::ROW_FILE_NAME) + ": no turn can be taken on " +
                             rows::ROW_FILE_LOCK_NAME +
                             (onFolder ? ", which is not a file, nor on the folder in its place" : "") + Cause() +
                             "; nothing written");
        case rows::SAVE_FAILED: break;
    }
    return DataError(std::string(rows::ROW_FILE_NAME) + ": cannot be saved" + Cause() + "; the previous file is kept");
}

std::string TooLargeFor(const char* what) { return std::string("too large for ") + what; }

bool ReadTextFile(const char* name, size_t limit, const char* what, std::string& text, std::string& problem) {
    std::vector<uint8_t> bytes;
    // One byte past the limit tells a file that is too large.
    const files::Result result = std::strcmp(name, "-") == 0 ? files::ReadStandardInput(limit + 1, bytes)
                                                             : files::ReadWhole(name, limit + 1, bytes);
    // A failed close after a whole read loses nothing of what was read.
    if (result != files::DONE && result != files::CLOSE_FAILED) {
        // Taken at once, before another library call can change errno.
        problem = std::strerror(errno);
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    // With a limit of 1000, up to 1001 bytes are asked for: 1000 pass and 1001 are refused. text
    // holds what was read in that case too, so callers go by the return value.
    if (text.size() > limit) {
        problem = TooLargeFor(what);
        return false;
    }
    return true;
}

std::string InputName(const char* name) { return std::strcmp(name, "-") == 0 ? "standard input" : name; }

bool ReadUploadFile(const char* fileName, std::vector<week::Row>& rows, int& status) {
    const std::string name = InputName(fileName);
    std::string text;
    std::string problem;
    if (!ReadTextFile(fileName, UPLOAD_FILE_LIMIT, "an upload file", text, problem)) {
        status = DataError(name + ": " + problem);
        return false;
    }
    const week::UploadRead read = week::ReadUploadText(text);
    if (!read.ok) {
        status = DataError(name + ": line " + std::to_string(read.line) + ": " + read.problem);
        return false;
    }
    // rows is replaced after the whole text has been accepted, so a bad line leaves the caller's
    // rows as they were.
    rows.assign(read.rows.begin(), read.rows.end());
    return true;
}

// A null fileName means the system in play1.pl1, which then has to exist. An upload file is taken
// as ReadUploadFile gives it, without the note on empty cells.
bool RowsToCorrect(const char* fileName, std::vector<week::Row>& rows, int& status) {
    rows.clear();
    if (fileName != nullptr) return ReadUploadFile(fileName, rows, status);
    rows::RowSystem sys;  // this command's system, as play1.pl1 holds it
    if (!LoadSystem(sys, true, status)) return false;
    int incomplete = 0;
    for (int r = 0; r < correct::OwnRowCount(sys); ++r) {
        week::Row row;
        bool empty = false;
        for (int m = 0; m < rows::MATCH_COUNT; ++m) {
            // Empty cells are copied as they are, so an incomplete row still counts for fewer
            // right.
            row[static_cast<size_t>(m)] = sys.Cell(r, m);
            empty = empty || sys.Cell(r, m) == rows::SIGN_NONE;
        }
        // Counts rows and not cells: a row with three empty cells adds 1.
        incomplete += empty ? 1 : 0;
        rows.push_back(row);
    }
    if (incomplete > 0)
        Note(std::string(rows::ROW_FILE_NAME) + ": " + std::to_string(incomplete) +
             (incomplete == 1 ? " row has" : " rows have") + " empty cells and can never have 13 right");
    return true;
}

void PrintCorrection(const rows::Sign result[rows::MATCH_COUNT], const std::vector<week::Row>& rows) {
    // The own-system correction's count: an empty cell is never right.
    correct::CorrectionCountsRecord c;
    for (const week::Row& row : rows) {
        int16_t right = 0;
        // Relies on result holding nothing but real signs, as ParseResult makes sure; an empty
        // cell in result would match an empty cell in the row.
        for (int m = 0; m < rows::MATCH_COUNT; ++m) right += row[static_cast<size_t>(m)] == result[m] ? 1 : 0;
        correct::TallyRight(c, right);
    }
    std::printf("13 rätt: %d\n12 rätt: %d\n11 rätt: %d\n10 rätt: %d\n", c.rows13, c.rows12, c.rows11, c.rows10);
}

bool ReadWeekFile(const char* fileName, week::WeekRead& week, int& status) {
    const std::string name = InputName(fileName);
    std::string text;
    std::string problem;
    if (!ReadTextFile(fileName, WEEK_FILE_LIMIT, WEEK_FILE_KIND, text, problem)) {
        status = DataError(name + ": " + problem);
        return false;
    }
    // Assigned before the check, so week is overwritten even when the text turns out bad, and it
    // must not be used after false.
    week = week::ReadWeekText(text);
    if (!week.ok) {
        status = DataError(name + ": " + week.problem + "; nothing changed");
        return false;
    }
    return true;
}

}  // namespace app
