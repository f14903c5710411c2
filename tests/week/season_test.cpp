// The season's record read and written, its totals, table, chart and JSON,
// on weeks whose figures are worked out by hand here. The files and the
// commands are tested in tests/app/season_cli_test.cpp.
#include "week/season.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Builds one settled week from plain figures. Money is in hundredths of a krona, so a cost of 9600
// is written as 96.00. The level counts come in the order of the record's columns, 13, 12, 11 and
// 10 right, and the vector must hold at least four of them, since the loop indexes it unchecked.
week::SeasonWeek Week(const char* game, int64_t draw, const char* closes, int64_t rows, int64_t cost, int best,
                      std::vector<int64_t> levels, int64_t winnings, bool actual) {
    week::SeasonWeek w;
    w.game = game;
    w.draw = draw;
    w.closes = closes;
    w.rows = rows;
    w.cost = cost;
    w.best = best;
    for (size_t k = 0; k < 4; ++k) w.levels[k] = levels[k];
    w.winnings = winnings;
    w.actual = actual;
    return w;
}

// Counts the characters of UTF-8 text rather than its bytes: a continuation byte has the form
// 10xxxxxx, so masking it with 0xC0 gives 0x80 and it adds nothing. A block such as █ takes three
// bytes and counts once. The result equals the printed width as long as no character is wider than
// one column.
size_t Columns(const std::string& line) {
    size_t n = 0;
    for (const char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// Four weeks: 96 kr and one 12 (6,227 kr, the operator's), three 11s (3 x
// 383) and nine 10s (9 x 98), 8,258 kr in all; 64 kr and nothing; 32 kr and
// two 10s estimated at 98.50 each; 128 kr and nothing. Cost 320 kr, winnings
// 8,455 kr.
const std::vector<week::SeasonWeek> SEASON = {
    Week("stryktipset", 4969, "2026-09-05", 96, 9600, 12, {0, 1, 3, 9}, 622700 + 3 * 38300 + 9 * 9800, true),
    Week("stryktipset", 4970, "2026-09-12", 64, 6400, 9, {0, 0, 0, 0}, 0, true),
    Week("europatipset", 4876, "2026-09-13", 32, 3200, 10, {0, 0, 0, 2}, 19700, false),
    Week("stryktipset", 4971, "2026-09-19", 128, 12800, 8, {0, 0, 0, 0}, 0, false),
};

TEST(Season, TheRecordReadsBackAsWrittenAndKeepsADamagedLineWhereItStood) {
    week::SeasonRecord record;
    for (const week::SeasonWeek& w : SEASON) week::RecordWeek(record, w);
    const std::string text = week::SeasonText(record);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "game\tdraw\tcloses\trows\tcost\tbest\t13\t12\t11\t10\twinnings\tpayouts");
    // The line feeds at both ends of the sought text pin the whole line, so a missing or extra
    // field fails too. The winnings are 622700 + 114900 + 88200 = 825800 hundredths, written as
    // 8258.00.
    EXPECT_NE(text.find("\nstryktipset\t4969\t2026-09-05\t96\t96.00\t12\t0\t1\t3\t9\t8258.00\toperator\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\neuropatipset\t4876\t2026-09-13\t32\t32.00\t10\t0\t0\t0\t2\t197.00\testimate\n"),
              std::string::npos)
        << text;

    // A line mended by hand that no longer reads, with CR LF ends and a
    // byte-order mark, as a spreadsheet may save it.
    std::string damaged = "\xEF\xBB\xBF" + text;
    const size_t second = damaged.find('\n', damaged.find('\n') + 1);
    damaged.insert(second + 1, "stryktipset\t4975\tnext week\t64\r\n");
    week::SeasonRecord read = week::ReadSeasonText(damaged);
    ASSERT_EQ(read.lines.size(), 5U);
    EXPECT_FALSE(read.lines[1].ok);
    EXPECT_EQ(read.lines[1].line, 3);
    EXPECT_EQ(read.lines[1].problem, "4 fields, 12 expected");
    EXPECT_EQ(week::WeeksInOrder(read).size(), 4U);
    // Settling a week again replaces its line; the damaged one is written as it stood.
    week::SeasonWeek again = SEASON[2];
    again.winnings = 20000;
    // Game and draw match an entry already there, so the week takes that entry's place instead of
    // being added, and the count below stays at 5.
    EXPECT_EQ(week::RecordWeek(read, again), week::Recorded::REPLACED);
    const std::string written = week::SeasonText(read);
    EXPECT_NE(written.find("\nstryktipset\t4975\tnext week\t64\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t200.00\testimate\n"), std::string::npos);
    EXPECT_EQ(week::ReadSeasonText(written).lines.size(), 5U);
    // An estimate never replaces the operator's payouts.
    week::SeasonWeek estimate = SEASON[0];
    estimate.actual = false;
    EXPECT_EQ(week::RecordWeek(read, estimate), week::Recorded::KEPT_ACTUAL);
    // Comparing the whole text shows that the refused estimate left the record as it was, which
    // the return value alone would not prove.
    EXPECT_EQ(week::SeasonText(read), written);
}

TEST(Season, LinesThatCannotBeReadAreNamed) {
    // Each line spoils one field and leaves the others readable, so the exact message shows which
    // check spoke. The check on rows adds up the levels: 1 + 1 + 1 + 0 = 3 winning rows against 2
    // played.
    const struct {
        const char* line;
        const char* problem;
    } cases[] = {
        {"lotto\t4969\t2026-09-05\t1\t1\t13\t1\t0\t0\t0\t1\toperator", "the game is stryktipset or europatipset"},
        {"stryktipset\t0\t\t1\t1\t13\t1\t0\t0\t0\t1\toperator", "the draw is not a number above 0"},
        {"stryktipset\t1\t5 sept\t1\t1\t13\t1\t0\t0\t0\t1\toperator",
         "the closing day is not a date such as 2026-09-05"},
        {"stryktipset\t1\t\t1\t1.001\t13\t1\t0\t0\t0\t1\toperator", "the cost is not an amount in kronor"},
        {"stryktipset\t1\t\t1\t1\t14\t1\t0\t0\t0\t1\toperator", "the best row's right count is not 0..13"},
        {"stryktipset\t1\t\t2\t2\t13\t1\t1\t1\t0\t1\toperator", "more rows at the prize levels than rows played"},
        {"stryktipset\t1\t\t1\t1\t13\t1\t0\t0\t0\t-1\toperator", "the winnings are not an amount in kronor"},
        {"stryktipset\t1\t\t1\t1\t13\t1\t0\t0\t0\t1\treal", "the payouts are operator or estimate"},
    };
    for (const auto& c : cases) {
        // The line is given without a header and still becomes an entry. Written back, it gains
        // the header and a final line feed, with its own text unchanged.
        const week::SeasonRecord read = week::ReadSeasonText(c.line);
        ASSERT_EQ(read.lines.size(), 1U) << c.line;
        EXPECT_FALSE(read.lines[0].ok) << c.line;
        EXPECT_EQ(read.lines[0].problem, c.problem) << c.line;
        EXPECT_EQ(week::SeasonText(read), std::string(week::SEASON_HEADER) + "\n" + c.line + "\n");
    }
    // Forms accepted beyond what the writer gives: a capital in the game's name, which comes back
    // in small letters, a decimal comma with one decimal, 1,5 being 150 hundredths, and whole
    // kronor, 764705 becoming 76470500.
    const week::SeasonRecord good =
        week::ReadSeasonText("Stryktipset\t1\t\t1\t1,5\t13\t1\t0\t0\t0\t764705\toperator\n");
    ASSERT_TRUE(good.lines[0].ok) << good.lines[0].problem;
    EXPECT_EQ(good.lines[0].week.game, "stryktipset");
    EXPECT_EQ(good.lines[0].week.cost, 150);
    EXPECT_EQ(good.lines[0].week.winnings, 76470500);
}

TEST(Season, TotalsTableChartAndJsonOfASeasonWorkedByHand) {
    // Recorded out of order: the weeks come in the order they closed.
    week::SeasonRecord record;
    // The last week to close goes in first. Draw 4876 must still come third, between 2026-09-12
    // and 2026-09-19, although its number is the lowest, so sorting by draw number would fail
    // here.
    for (const size_t i : {3, 0, 2, 1}) week::RecordWeek(record, SEASON[i]);
    const std::vector<week::SeasonWeek> weeks = week::WeeksInOrder(record);
    ASSERT_EQ(weeks.size(), 4U);
    EXPECT_EQ(weeks[0].draw, 4969);
    EXPECT_EQ(weeks[2].draw, 4876);

    // The 1 is the number of weeks played but not yet settled. It raises weeks to 5 and leaves
    // settled, cost and winnings to the four weeks given.
    const week::SeasonTotals t = week::TotalsOf(weeks, 1);
    EXPECT_EQ(t.weeks, 5);
    EXPECT_EQ(t.settled, 4);
    EXPECT_EQ(t.cost, 32000);
    EXPECT_EQ(t.winnings, 845500);
    EXPECT_DOUBLE_EQ(t.returnRate, 8455.0 / 320.0);
    EXPECT_EQ(t.best, 0);
    // Index 1 is twelve right and index 3 ten right. levelWeeks counts the weeks that had such a
    // row, 2 for the tens, while levelRows adds up the rows, 9 + 2 = 11.
    EXPECT_EQ(t.levelWeeks[1], 1);
    EXPECT_EQ(t.levelWeeks[3], 2);
    EXPECT_EQ(t.levelRows[3], 11);

    const std::vector<std::string> table = week::SeasonTable(weeks, {"Stryktipset 4972"});
    for (const std::string& line : table) EXPECT_LE(Columns(line), 80U) << line;
    // Balance: 8258 - 96 = 8162; - 64 = 8098; 197 - 32 -> 8263; - 128 -> 8135.
    EXPECT_EQ(table[1], "Stryktipset 4969  2026-09-05    96     96   12   0   1   3   9    8 258   8 162");
    // The tilde marks winnings that are an estimate. The last column is the balance carried on
    // from week to week, not the week's own result, which here is 197 - 32 = 165.
    EXPECT_EQ(table[3], "Europatipset 4876 2026-09-13    32     32   10   0   0   0   2     ~197   8 263");
    EXPECT_EQ(table[4], "Stryktipset 4971  2026-09-19   128    128    8   0   0   0   0       ~0   8 135");
    // The lines are joined because two of the texts sought below run on across a line end.
    std::string all;
    for (const std::string& line : table) all += line + "\n";
    EXPECT_NE(all.find("Weeks played 5, settled 4, not yet settled 1\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Cost 320.00 kr, winnings 8455.00 kr, balance 8135.00 kr\nReturn 26.42 kr per krona staked\n"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("Best week Stryktipset 4969 (2026-09-05): 8258.00 kr won on 96.00 kr\n"), std::string::npos);
    EXPECT_NE(all.find("12 right: 1 (1 row),\n  11 right: 1 (3 rows), 10 right: 2 (11 rows)\n"), std::string::npos);
    EXPECT_NE(all.find("Played, not yet settled: Stryktipset 4972\n"), std::string::npos);

    // Comparing parsed values leaves spacing and the order of members out of it, while a missing
    // or extra member still fails. Amounts are in kronor here, not hundredths: 845500 becomes
    // 8455.
    const nlohmann::json json = nlohmann::json::parse(week::SeasonJson(weeks, t));
    EXPECT_EQ(json["weeks"][0],
              nlohmann::json::parse(R"({"game": "stryktipset", "draw": 4969, "closes": "2026-09-05", "rows": 96,
                  "cost": 96, "best": 12, "levels": {"13": 0, "12": 1, "11": 3, "10": 9}, "winnings": 8258,
                  "actual": true})"));
    EXPECT_EQ(json["weeks"][2]["winnings"], 197);
    EXPECT_EQ(json["weeks"][2]["actual"], false);
    EXPECT_EQ(json["totals"], nlohmann::json::parse(R"({"weeks": 5, "settled": 4, "cost": 320, "winnings": 8455,
                  "returnRate": 26.421875})"));
}

TEST(Season, TheChartHasABarPerWeekAboutTheZeroLineWithin80Columns) {
    // A balance that goes below zero and comes back: -64, -128, +100, 0.
    const std::vector<week::SeasonWeek> weeks = {
        Week("stryktipset", 1, "2026-01-01", 64, 6400, 0, {0, 0, 0, 0}, 0, false),
        Week("stryktipset", 2, "2026-01-08", 64, 6400, 0, {0, 0, 0, 0}, 0, false),
        Week("stryktipset", 3, "2026-01-15", 72, 7200, 12, {0, 1, 0, 0}, 30000, false),
        Week("stryktipset", 4, "2026-01-22", 100, 10000, 0, {0, 0, 0, 0}, 0, false),
    };
    const std::vector<std::string> chart = week::BalanceChart(weeks, 80);
    ASSERT_FALSE(chart.empty());
    size_t zero = 0;
    for (size_t i = 0; i < chart.size(); ++i) {
        EXPECT_LE(Columns(chart[i]), 80U) << chart[i];
        if (chart[i].find("0 ┼") != std::string::npos) zero = i;
    }
    // The search leaves zero at 0 when it finds no zero line, so the test stops here rather than
    // read lines counted from a wrong place.
    ASSERT_GT(zero, 1U);
    // 228 kr from top to bottom over 12 lines, 19 kr a line: +100 is 5 lines
    // above, -128 seven below, -64 three.
    EXPECT_EQ(chart[1], "     100 ┤          ████");
    EXPECT_EQ(zero, 6U);
    // One line before the scale, five above zero, the zero line, seven below it and the line of
    // week labels: 15.
    EXPECT_EQ(chart.size(), 1 + 5 + 1 + 7 + 1U);
    EXPECT_EQ(
        chart[zero], "       0 ┼" + [] {
            std::string line;
            for (int i = 0; i < 20; ++i) line += "─";
            return line;
        }());
    // The bars as the columns hold them: week 3 up five lines, week 1 down three, week 2 down seven.
    const auto column = [&](size_t line, size_t week) {
        const std::string& text = chart[line];
        // Ten characters of the scale, then five per week.
        std::vector<std::string> chars;
        for (size_t i = 0; i < text.size();) {
            // The first byte gives the character's length: 0xxxxxxx is one byte, 110xxxxx two, and
            // the rest are taken as three, which fits the box and block characters the chart is
            // drawn with.
            const size_t n = (static_cast<unsigned char>(text[i]) & 0x80) == 0      ? 1
                             : (static_cast<unsigned char>(text[i]) & 0xE0) == 0xC0 ? 2
                                                                                    : 3;
            chars.push_back(text.substr(i, n));
            i += n;
        }
        // Weeks count from 0 here, so week 3 is index 2 and starts at character 20. A line may end
        // at its last bar, so a column past the end counts as blank.
        const size_t c = 10 + week * 5;
        return c < chars.size() ? chars[c] : std::string(" ");
    };
    EXPECT_EQ(column(zero - 5, 2), "█");
    EXPECT_EQ(column(zero + 3, 0), "█");
    EXPECT_EQ(column(zero + 4, 0), " ");
    EXPECT_EQ(column(zero + 7, 1), "█");
    // Week 4 brings the balance from 100 back to exactly 0, so it has no bar on either side of the
    // zero line.
    EXPECT_EQ(column(zero - 1, 3), " ");
    EXPECT_EQ(column(zero + 1, 3), " ");
    EXPECT_EQ(chart.back().substr(0, 16), "          1    2");
}

// The two functions are a pair: KeptCopyName puts the folder in front, while ReadKeptCopyName
// takes the file name without it. The first accepts the game in capitals and gives small letters,
// and answers an unknown game or draw 0 with an empty name.
TEST(Season, KeptCopiesAreNamedByGameAndDraw) {
    EXPECT_EQ(week::KeptCopyName("Stryktipset", 4969), "season/stryktipset-4969.txt");
    EXPECT_EQ(week::KeptCopyName("EUROPATIPSET", 4876), "season/europatipset-4876.txt");
    EXPECT_EQ(week::KeptCopyName("", 12), "season/stryktipset-12.txt");
    EXPECT_EQ(week::KeptCopyName("Topptipset", 12), "");
    EXPECT_EQ(week::KeptCopyName("Stryktipset", 0), "");
    std::string game;
    int64_t draw = 0;
    EXPECT_TRUE(week::ReadKeptCopyName("europatipset-4876.txt", game, draw));
    EXPECT_EQ(game, "europatipset");
    EXPECT_EQ(draw, 4876);
    // Refused names: no number, a leading zero, another game, something after .txt, a capital
    // letter. Refusing 04969 leaves a draw with a single spelling.
    for (const char* name : {"season.tsv", "stryktipset-.txt", "stryktipset-04969.txt", "lotto-1.txt",
                             "stryktipset-4969.txt~", "Stryktipset-4969.txt"})
        EXPECT_FALSE(week::ReadKeptCopyName(name, game, draw)) << name;
}

}  // namespace
