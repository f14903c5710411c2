#include "app/seasoncmd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "app/cliio.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "rows/rowfile.h"
#include "week/uploadfile.h"
#include "week/weekgame.h"

namespace app {

namespace {

constexpr size_t RECORD_LIMIT = 4 << 20;  // tens of thousands of weeks

// Why radlot does not take a file of the season folder as its own, or empty
// when it may (its own regular file, or nothing there).
std::string NotOwnFile(const std::string& name) {
    errno = 0;
    switch (files::KindOf(name.c_str())) {
        case files::KIND_MISSING:
        case files::KIND_OWN_FILE: return std::string();
        case files::KIND_LINK: return name + ": is a symbolic link, not a file radlot wrote";
        case files::KIND_NOT_A_FILE: return name + ": is not a plain file";
        case files::KIND_OTHER_OWNER: return name + ": belongs to another user";
        case files::KIND_UNKNOWN: break;
    }
    return name + ": cannot be looked at" + Cause();
}

// The season folder made when missing; empty, or the problem.
std::string ReadyFolder() {
    errno = 0;
    switch (files::MakeFolder(week::SEASON_FOLDER)) {
        case files::DONE: return std::string();
        case files::CANNOT_OPEN: return std::string(week::SEASON_FOLDER) + ": is not a folder";
        default: return std::string(week::SEASON_FOLDER) + ": cannot be made" + Cause();
    }
}

// The week play1.week names, while play1.pl1 (as `sys`) still holds its odds.
bool WeekOfSystem(const rows::RowSystem& sys, week::WeekGame& game) {
    std::vector<uint8_t> bytes;
    const files::Result read = files::ReadHead(week::WEEK_GAME_FILE_NAME, 4096, bytes);
    if (read != files::DONE && read != files::CLOSE_FAILED) return false;
    return week::ReadWeekGameText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), game) &&
           week::SameOdds(game, sys.MatchOdds) && game.drawNumber > 0;
}

// The season as the files hold it.
struct Season {
    bool folder = false;  // the season folder is there
    week::SeasonRecord record;
    std::vector<week::SeasonWeek> weeks;  // in order
    std::vector<std::string> unsettled;   // "Stryktipset 4972": kept copies without a record
};

// Reads the record and the names of the kept copies; false with the problem
// when the season cannot be read.
bool ReadSeason(Season& season, std::string& problem) {
    errno = 0;
    const files::Kind folder = files::KindOf(week::SEASON_FOLDER);
    if (folder == files::KIND_MISSING) return true;
    if (files::MakeFolder(week::SEASON_FOLDER) != files::DONE) {
        problem = std::string(week::SEASON_FOLDER) + ": is not a folder";
        return false;
    }
    season.folder = true;
    problem = NotOwnFile(week::SEASON_RECORD_NAME);
    if (!problem.empty()) return false;
    std::vector<uint8_t> bytes;
    errno = 0;
    const files::Result read = files::ReadHead(week::SEASON_RECORD_NAME, RECORD_LIMIT + 1, bytes);
    if (read != files::DONE && read != files::CLOSE_FAILED && read != files::MISSING) {
        problem = std::string(week::SEASON_RECORD_NAME) + ": cannot be read" + Cause();
        return false;
    }
    if (bytes.size() > RECORD_LIMIT) {
        problem = std::string(week::SEASON_RECORD_NAME) + ": too large for a season's record";
        return false;
    }
    season.record = week::ReadSeasonText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    season.weeks = week::WeeksInOrder(season.record);
    std::vector<std::tuple<std::string, int64_t>> copies;
    for (const std::string& name : files::FolderNames(week::SEASON_FOLDER)) {
        week::SeasonWeek copy;
        if (!week::ReadKeptCopyName(name, copy.game, copy.draw)) continue;
        const bool settled = std::any_of(season.weeks.begin(), season.weeks.end(), [&](const week::SeasonWeek& w) {
            return w.game == copy.game && w.draw == copy.draw;
        });
        if (!settled) copies.emplace_back(copy.game, copy.draw);
    }
    std::sort(copies.begin(), copies.end());
    for (const auto& [game, draw] : copies) {
        week::SeasonWeek copy;
        copy.game = game;
        copy.draw = draw;
        season.unsettled.push_back(week::WeekName(copy));
    }
    return true;
}

// The record's damaged lines, each named.
std::vector<std::string> DamagedLines(const week::SeasonRecord& record) {
    std::vector<std::string> notes;
    for (const week::SeasonLine& line : record.lines)
        if (!line.ok)
            notes.push_back(std::string(week::SEASON_RECORD_NAME) + ": line " + std::to_string(line.line) +
                            " cannot be read (" + line.problem + "); kept as it is");
    return notes;
}

std::vector<std::string> SeasonLines(const Season& season) {
    std::vector<std::string> lines;
    if (season.weeks.empty() && season.unsettled.empty()) {
        lines.emplace_back("No week in the season yet: radlot export keeps the rows of the week play1.week");
        lines.emplace_back("names in season/, and radlot correct --week DRAWFILE settles the week.");
        return lines;
    }
    lines = week::SeasonTable(season.weeks, season.unsettled);
    const std::vector<std::string> chart = week::BalanceChart(season.weeks, 80);
    if (!chart.empty()) lines.emplace_back();
    lines.insert(lines.end(), chart.begin(), chart.end());
    return lines;
}

}  // namespace

std::string KeepWeekCopy(const rows::RowSystem& sys, const char* gameLine, const std::string& text, std::string& kept) {
    kept.clear();
    week::WeekGame game;
    if (!WeekOfSystem(sys, game)) return std::string();
    const char* line = week::UploadGameLine(game.game);
    if (line == nullptr || std::strcmp(line, gameLine) != 0) return std::string();
    const std::string name = week::KeptCopyName(game.game, game.drawNumber);
    const std::string notKept = "; the week's rows are not kept for the season";
    if (const std::string problem = ReadyFolder(); !problem.empty()) return problem + notKept;
    if (const std::string problem = NotOwnFile(name); !problem.empty()) return problem + ", left as it is" + notKept;
    errno = 0;
    files::Result written = files::DONE;
    {
        const con::SignalsHeldBack held;
        written = files::Replace(name.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    if (written != files::DONE) return name + ": cannot be written" + Cause() + notKept;
    kept = name;
    return std::string();
}

bool KeptCopyToCorrect(std::string_view game, int64_t draw, std::string& name, std::string& problem) {
    name.clear();
    const std::string copy = week::KeptCopyName(game, draw);
    if (copy.empty() || files::KindOf(copy.c_str()) == files::KIND_MISSING) return true;
    problem = NotOwnFile(copy);
    if (!problem.empty()) return false;
    name = copy;
    return true;
}

bool SeasonRowsToCorrect(std::string_view game, int64_t draw, const char* uploadName, std::string& kept, int& status) {
    kept.clear();
    if (uploadName != nullptr) return true;
    std::string problem;
    if (KeptCopyToCorrect(game, draw, kept, problem)) return true;
    status = DataError(problem + "; nothing corrected (an UPLOAD names the rows to correct)");
    return false;
}

int SettleInSeason(const week::SeasonWeek& week, bool uploadGiven, bool fromKeptCopy, bool quiet) {
    // An upload file may be anyone's rows: recorded, they would take the
    // place of the week the player played.
    if (uploadGiven) return 0;
    if (week::KeptCopyName(week.game, week.draw).empty()) {
        Note("the draw file names no draw of Stryktipset or Europatipset; the week is not recorded in the season");
        return 0;
    }
    if (!uploadGiven && !fromKeptCopy && !RowFileHoldsWeek(week.game, week.draw)) {
        Note(std::string("the week is not recorded in the season: ") + rows::ROW_FILE_NAME +
             " holds another week's rows and no copy was kept for this one (radlot export keeps one)");
        return 0;
    }
    return RecordSettledWeek(week, quiet);
}

bool RowFileHoldsWeek(std::string_view game, int64_t draw) {
    rows::RowSystem sys;
    rows::InitRowsAndSettings(sys);
    if (rows::ReadRowFile(sys) != rows::ROW_FILE_LOADED) return false;
    week::WeekGame named;
    return WeekOfSystem(sys, named) && named.drawNumber == draw &&
           week::Lower(named.game) == week::Lower(game.empty() ? std::string_view("stryktipset") : game);
}

int RecordSettledWeek(const week::SeasonWeek& week, bool quiet) {
    const std::string name = week::SEASON_RECORD_NAME;
    const std::string notRecorded = "; " + week::WeekName(week) + " is not recorded in the season";
    if (const std::string problem = ReadyFolder(); !problem.empty()) return DataError(problem + notRecorded);
    // The record is read, changed and put back as one step no other writer
    // comes between: the lock that play1.pl1's writers take turns on.
    files::WriteLock lock(rows::ROW_FILE_LOCK_NAME, rows::ROW_FILE_LOCK_WAIT_MS);
    if (lock.State() == files::LOCK_BUSY)
        return DataError(name + ": another program held " + rows::ROW_FILE_LOCK_NAME + " for " +
                         std::to_string(rows::ROW_FILE_LOCK_WAIT_MS / 1000) + " seconds" + notRecorded +
                         ", run the command again");
    Season season;
    std::string problem;
    if (!ReadSeason(season, problem)) return DataError(problem + ", left as it is" + notRecorded);
    for (const std::string& note : DamagedLines(season.record)) Note(note);
    const week::Recorded recorded = week::RecordWeek(season.record, week);
    // What was recorded, on standard output unless that is another's.
    const auto say = [quiet](const std::string& line) { std::fprintf(quiet ? stderr : stdout, "%s\n", line.c_str()); };
    if (recorded == week::Recorded::KEPT_ACTUAL) {
        say("Season: " + week::WeekName(week) + " keeps the operator's payouts recorded earlier in " + name);
        return 0;
    }
    const std::string text = week::SeasonText(season.record);
    errno = 0;
    files::Result written = files::DONE;
    {
        const con::SignalsHeldBack held;
        written = files::Replace(name.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    if (written != files::DONE)
        return DataError(name + ": cannot be written" + Cause() + ", left as it was" + notRecorded);
    say("Season: " + week::WeekName(week) + (recorded == week::Recorded::ADDED ? " recorded" : " recorded again") +
        " in " + name + (week.actual ? " (the operator's payouts)" : " (estimated payouts)"));
    return 0;
}

int SeasonCommand(bool json) {
    Season season;
    std::string problem;
    if (!ReadSeason(season, problem)) return DataError(problem + "; no season shown");
    for (const std::string& note : DamagedLines(season.record)) Note(note);
    if (json) {
        const week::SeasonTotals totals = week::TotalsOf(season.weeks, static_cast<int64_t>(season.unsettled.size()));
        std::printf("%s\n", week::SeasonJson(season.weeks, totals).c_str());
        return Finish(0);
    }
    for (const std::string& line : SeasonLines(season)) std::printf("%s\n", line.c_str());
    return Finish(0);
}

void SeasonNow(std::string& json, std::vector<std::string>& unsettled, std::vector<std::string>& notes) {
    Season season;
    std::string problem;
    notes.clear();
    if (!ReadSeason(season, problem)) notes.push_back(problem);
    json = week::SeasonJson(season.weeks, week::TotalsOf(season.weeks, static_cast<int64_t>(season.unsettled.size())));
    unsettled = season.unsettled;
    const std::vector<std::string> damaged = DamagedLines(season.record);
    notes.insert(notes.end(), damaged.begin(), damaged.end());
}

}  // namespace app
