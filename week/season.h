// The season: every week played, kept beside play1.pl1 in the folder
// "season". `radlot export` keeps a copy of the rows it wrote for the week
// that play1.week names, as an upload file "season/stryktipset-4969.txt";
// settling the week records it in "season/season.tsv", a text file a
// spreadsheet opens: UTF-8, tab-separated, a header line, then one line per
// week:
//
//   game  draw  closes  rows  cost  best  13  12  11  10  winnings  payouts
//   stryktipset  4969  2026-09-05  64  64.00  12  0  1  5  20  6418.00  operator
//
// game as the upload file names it in lower case, the draw, the day the
// round closed (empty when unknown), the rows played, what they cost in
// kronor, the best row's right count, the rows at 13, 12, 11 and 10 right,
// the winnings in kronor, and "operator" for the operator's real payouts or
// "estimate" for radlot's estimate. A line that cannot be read is kept as it
// is, never dropped.
//
// Here: the record's text read and written, the names of the kept copies,
// the totals, the table, the chart and the JSON. The files themselves are the
// commands' (app/seasoncmd).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rows/rowsystem.h"
#include "week/worth.h"

namespace week {

constexpr const char* SEASON_FOLDER = "season";
constexpr const char* SEASON_RECORD_NAME = "season/season.tsv";
constexpr const char* SEASON_HEADER = "game\tdraw\tcloses\trows\tcost\tbest\t13\t12\t11\t10\twinnings\tpayouts";

// One settled week. Money in öre, exact.
struct SeasonWeek {
    std::string game;                   // "stryktipset" or "europatipset"
    int64_t draw = 0;                   // above 0
    std::string closes;                 // "2026-09-05", or empty when the draw file gave none
    int64_t rows = 0;                   // rows played
    int64_t cost = 0;                   // öre
    int best = 0;                       // the best row's right count, 0..13
    int64_t levels[PRIZE_LEVELS] = {};  // rows at 13, 12, 11 and 10 right
    int64_t winnings = 0;               // öre
    bool actual = false;                // the operator's payouts; false: radlot's estimate
};

// A settled week from its rows against the result: the rows, the best row,
// the rows at each level and the cost at rowPrice öre a row; winnings as
// given. game: the draw file's productName (any case; empty is Stryktipset).
SeasonWeek SettledWeek(std::string_view game, int64_t draw, const std::string& closes, const std::vector<Row>& rows,
                       const rows::Sign result[rows::MATCH_COUNT], uint64_t rowPrice, int64_t winnings, bool actual);

// A game's name in lower case, as the season's files write it
// ("Stryktipset" is "stryktipset").
std::string Lower(std::string_view text);

// The day of a time as the operator's files give it, "2026-09-05" of
// "2026-09-05T15:59:00+02:00"; empty for anything else.
std::string CloseDay(std::string_view time);

// One line of the record as read: a week, or a line kept as it stood.
struct SeasonLine {
    bool ok = false;
    SeasonWeek week;
    std::string text;     // not ok: the line as it stood, without its end of line
    int line = 0;         // 1-based line in the file
    std::string problem;  // not ok: what is wrong, printable
};

struct SeasonRecord {
    std::vector<SeasonLine> lines;  // in the file's order; the header and blank lines are no part of them
};

// Reads the record's text (a byte-order mark and CR LF ends are taken too).
SeasonRecord ReadSeasonText(std::string_view text);
// The record's text: the header, then every line in order, the damaged ones
// as they stood.
std::string SeasonText(const SeasonRecord& record);

enum class Recorded {
    ADDED,        // a week not recorded before
    REPLACED,     // the week's record replaced
    KEPT_ACTUAL,  // the week has the operator's payouts recorded: an estimate does not replace them
};
// Records a settled week: its line (same game and draw) replaced, or a new
// line after the weeks that closed before it.
Recorded RecordWeek(SeasonRecord& record, const SeasonWeek& week);

// The name of the kept copy of a week's rows, "season/stryktipset-4969.txt";
// empty for a game without an upload file or a draw not above 0.
std::string KeptCopyName(std::string_view game, int64_t draw);
// The game (lower case) and draw of a kept copy's file name in the folder,
// "stryktipset-4969.txt"; false for any other name.
bool ReadKeptCopyName(std::string_view fileName, std::string& game, int64_t& draw);

// "Stryktipset 4969": a week as the table names it.
std::string WeekName(const SeasonWeek& week);
// Kronor of öre: "6418.00", "-12.50".
std::string Kronor(int64_t ore);

// The weeks of a record, in the order they were played (the day the round
// closed, then the game and the draw).
std::vector<SeasonWeek> WeeksInOrder(const SeasonRecord& record);

struct SeasonTotals {
    int64_t weeks = 0;  // played: settled and not yet settled
    int64_t settled = 0;
    int64_t cost = 0;                       // öre, of the settled weeks
    int64_t winnings = 0;                   // öre, of the settled weeks
    double returnRate = 0;                  // winnings over cost (0 without cost)
    int best = -1;                          // index of the week with the largest winnings less cost; -1 without weeks
    int64_t levelWeeks[PRIZE_LEVELS] = {};  // weeks with a row at 13, 12, 11, 10 right
    int64_t levelRows[PRIZE_LEVELS] = {};   // rows at each level over the season
};
SeasonTotals TotalsOf(const std::vector<SeasonWeek>& weeks, int64_t unsettled);

// The table of the weeks with their running balance and the totals, lines
// of at most 80 columns. unsettled: the kept copies without a record
// ("Stryktipset 4972").
std::vector<std::string> SeasonTable(const std::vector<SeasonWeek>& weeks, const std::vector<std::string>& unsettled);
// The running balance week by week as a text chart `width` columns wide
// (40 or more): a bar per week above or below the zero line, the largest and
// smallest balance named on the left. Empty without weeks.
std::vector<std::string> BalanceChart(const std::vector<SeasonWeek>& weeks, size_t width);
// {"weeks": [{"game", "draw", "closes", "rows", "cost", "best",
// "levels": {"13", "12", "11", "10"}, "winnings", "actual"}], "totals":
// {"weeks", "settled", "cost", "winnings", "returnRate"}}; money in kronor.
std::string SeasonJson(const std::vector<SeasonWeek>& weeks, const SeasonTotals& totals);

}  // namespace week
