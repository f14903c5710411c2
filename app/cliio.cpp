#include "app/cliio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "correct/tally.h"
#include "platform/files.h"
#include "rows/rowfile.h"
#include "rows/rowsystem.h"
#include "ui/printable.h"
#include "week/uploadfile.h"
#include "week/weekfile.h"

namespace app {

const char* const USAGE =
    "Usage: radlot [week FILE | week --fetch [--game GAME] [--draw N] |\n"
    "               odds FILE [--targets] | rsystem R GUARDS |\n"
    "               reduce GUARDS [--guarantee G] |\n"
    "               draw [--rows N] [--week FILE --max-winners W] [--min-return R] |\n"
    "               worth --week FILE [UPLOAD | --top N] [--json] |\n"
    "               export [-o FILE] [--game GAME] | correct RESULT [FILE] |\n"
    "               correct --week FILE [--result RESULT] [UPLOAD] [--json] |\n"
    "               correct --fetch [UPLOAD] [--game GAME --draw N] | season [--json] |\n"
    "               --help | --version]\n";

int Finish(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "radlot: standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "radlot: %s\n%sTry 'radlot --help' for more.\n", problem.c_str(), USAGE);
    return 2;
}

int DataError(const std::string& message) {
    std::fprintf(stderr, "radlot: %s\n", message.c_str());
    return 1;
}

void Note(const std::string& message) { std::fprintf(stderr, "radlot: %s\n", message.c_str()); }

std::string Cause() { return errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : std::string(); }

bool LoadSystem(rows::RowSystem& sys, bool needed, int& status) {
    rows::InitRowsAndSettings(sys);
    std::string problem;
    switch (rows::ReadRowFile(sys, &problem)) {
        case rows::ROW_FILE_LOADED: return true;
        case rows::ROW_FILE_ABSENT:
            if (!needed) return true;
            status = DataError(std::string(rows::ROW_FILE_NAME) + ": no such file in this folder");
            return false;
        default: status = DataError(std::string(rows::ROW_FILE_NAME) + ": " + problem + "; nothing used"); return false;
    }
}

int SaveSystem(const rows::RowSystem& sys) {
    errno = 0;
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
        problem = std::strerror(errno);
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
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
    rows.assign(read.rows.begin(), read.rows.end());
    return true;
}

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
            row[static_cast<size_t>(m)] = sys.Cell(r, m);
            empty = empty || sys.Cell(r, m) == rows::SIGN_NONE;
        }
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
    week = week::ReadWeekText(text);
    if (!week.ok) {
        status = DataError(name + ": " + week.problem + "; nothing changed");
        return false;
    }
    return true;
}

}  // namespace app
