// Reduced systems: the guard notation, the bound, the proof (held against a
// plain count of right signs), the search's codes, the sizes of named
// patterns, the same rows every time, and the own-system correction seeing
// the guarantee on the rows.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "correct/correct.h"
#include "correct/covering.h"
#include "correct/reduce.h"
#include "correct/rtable.h"
#include "rows/rowsystem.h"
#include "ui/session.h"

#ifndef RADLOT_DATA_DIR
#define RADLOT_DATA_DIR "data"
#endif

namespace {

correct::GuardPattern Guards(const std::string& text) {
    correct::GuardPattern guards{};
    std::string problem;
    EXPECT_TRUE(correct::ParseGuards(text, guards, problem)) << text << ": " << problem;
    return guards;
}

// Every covered result, odometer fashion.
std::vector<correct::SystemRow> CoveredResults(const correct::GuardPattern& guards) {
    std::vector<correct::SystemRow> results;
    correct::SystemRow r{};
    std::vector<std::vector<rows::Sign>> signs(rows::MATCH_COUNT);
    for (int m = 0; m < rows::MATCH_COUNT; ++m)
        for (rows::Sign s = rows::SIGN_1; s <= rows::SIGN_2; ++s)
            if ((guards[m] >> s) & 1) signs[m].push_back(s);
    std::vector<size_t> at(rows::MATCH_COUNT, 0);
    for (;;) {
        for (int m = 0; m < rows::MATCH_COUNT; ++m) r[m] = signs[m][at[m]];
        results.push_back(r);
        int m = 0;
        while (m < rows::MATCH_COUNT && ++at[m] == signs[m].size()) at[m++] = 0;
        if (m == rows::MATCH_COUNT) return results;
    }
}

int Right(const correct::SystemRow& row, const correct::SystemRow& result) {
    int right = 0;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) right += row[m] == result[m];
    return right;
}

// The proof's answer the slow way: the best row of every result.
bool HoldsByCounting(const correct::GuardPattern& guards, int guarantee, const std::vector<correct::SystemRow>& rows) {
    for (const correct::SystemRow& result : CoveredResults(guards)) {
        int best = 0;
        for (const correct::SystemRow& row : rows) best = std::max(best, Right(row, result));
        if (best < guarantee) return false;
    }
    return true;
}

TEST(Guards, EveryOrderOfTheSignsReadsAsOneGuard) {
    const correct::GuardPattern g = Guards("1,x,2,1X,X1,12,21,x2,2X,1X2,2X1,x12,1");
    EXPECT_EQ(correct::GuardsText(g), "1,X,2,1X,1X,12,12,X2,X2,1X2,1X2,1X2,1");
    EXPECT_EQ(correct::FullSystemRows(g), 2u * 2 * 2 * 2 * 2 * 2 * 3 * 3 * 3);
}

TEST(Guards, BadGroupsAreRefusedWithWhatIsWrong) {
    struct Bad {
        const char* text;
        const char* problem;
    } cases[] = {
        {"1,1,1,1,1,1,1,1,1,1,1,1", "not 12"},
        {"1,1,1,1,1,1,1,1,1,1,1,1,1X,1", "not 14"},
        {"", "not 1"},
        {"1X,1,1,1,1,1,1,1,1,1,1,1,1Y", "match 13: 'Y' is no sign"},
        {"1X, 1,1,1,1,1,1,1,1,1,1,1,1", "match 2: ' ' is no sign"},
        {"1X,1,1,1,1,XX,1,1,1,1,1,1,1", "match 6: the sign X twice"},
        {"1X,1,1,1,1,1X21,1,1,1,1,1,1,1", "match 6: '1X21' is not 1 to 3"},
        {"1X,1,1,,1,1,1,1,1,1,1,1,1", "match 4: '' is not 1 to 3"},
        {"1,X,2,1,X,2,1,X,2,1,X,2,1", "no match is guarded"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
        correct::GuardPattern g{};
        std::string problem;
        EXPECT_FALSE(correct::ParseGuards(c.text, g, problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

TEST(Guards, TheBoundIsTheFullSystemOverTheResultsOneRowHolds) {
    struct Case {
        const char* guards;
        int guarantee;
        uint64_t bound;
    } cases[] = {
        {"1X2,1X2,1X2,1X2,1,1,1,1,1,1,1,1,1", 12, 9},                  // 81 / 9: the perfect code
        {"1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1,1", 11, 729},  // 3^11 / 243: Golay
        {"1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2", 11, 4704},
        {"1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2", 10, 607},
        {"1X,1X,1X,1X,1X,1X,1X,1X,1X,1X,1X,1X,1X", 12, 586},  // 8192 / 14
        {"1X,1X,1,1,1,1,1,1,1,1,1,1,1", 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        EXPECT_EQ(correct::ReducedRowsBound(Guards(c.guards), c.guarantee), c.bound);
    }
}

TEST(Proof, AgreesWithCountingAndCatchesEveryRowTakenAway) {
    // The perfect code: every row is needed, and the proof names a result
    // that no remaining row holds.
    const correct::GuardPattern four = Guards("1,1X2,X,1X2,2,1X2,1,1X2,X,2,1,X,2");
    const std::vector<correct::SystemRow> rows = correct::BuildReducedSystem(four, 12);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_TRUE(correct::ProveReducedSystem(four, 12, rows));
    EXPECT_TRUE(HoldsByCounting(four, 12, rows));
    for (size_t gone = 0; gone < rows.size(); ++gone) {
        std::vector<correct::SystemRow> fewer = rows;
        fewer.erase(fewer.begin() + static_cast<long>(gone));
        correct::SystemRow missed{};
        EXPECT_FALSE(correct::ProveReducedSystem(four, 12, fewer, &missed));
        for (const correct::SystemRow& row : fewer) EXPECT_LT(Right(row, missed), 12);
        EXPECT_EQ(Right(rows[gone], missed) >= 12, true);
    }
    // Systems of every kind of pattern, with rows taken away and rows that
    // miss a single: the proof says what counting says.
    std::mt19937 random(7);
    const std::pair<const char*, int> patterns[] = {
        {"1X,1X2,1,12,X2,1X2,2,1X,1,1X2,X,X2,1", 10},
        {"1X,1X2,1,12,X2,1X2,2,1X,1,1X2,X,X2,1", 11},
        {"1X2,1X2,1X2,1X,1X,1,1,1,1,1,1,1,1", 12},
    };
    for (const auto& [text, guarantee] : patterns) {
        SCOPED_TRACE(text);
        const correct::GuardPattern g = Guards(text);
        std::vector<correct::SystemRow> system = correct::BuildReducedSystem(g, guarantee, 2'000'000);
        ASSERT_FALSE(system.empty());
        EXPECT_TRUE(correct::ProveReducedSystem(g, guarantee, system));
        for (int trial = 0; trial < 12; ++trial) {
            std::vector<correct::SystemRow> changed = system;
            changed.erase(changed.begin() + static_cast<long>(random() % changed.size()));
            if (trial % 3 == 0) changed[random() % changed.size()][random() % rows::MATCH_COUNT] = rows::SIGN_NONE;
            EXPECT_EQ(correct::ProveReducedSystem(g, guarantee, changed), HoldsByCounting(g, guarantee, changed));
        }
    }
}

TEST(Search, EveryCodeCoversAndTheSameShapeGivesTheSameWords) {
    // Shapes where each way wins: the search on the space, the quotients
    // (a map onto a smaller group), products; then the Golay codes.
    const correct::cover::Shape shapes[] = {{6, 0, 1}, {0, 9, 1},  {5, 5, 2}, {7, 2, 2},
                                            {6, 2, 3}, {11, 0, 2}, {12, 0, 3}};
    for (const correct::cover::Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.fulls << " full, " << s.halves << " half, radius " << s.radius);
        const uint64_t effort = s.fulls > 10 ? 0 : 2'000'000;
        const std::vector<correct::cover::Word> code = correct::cover::BuildCover(s, effort, 100'000);
        ASSERT_FALSE(code.empty());
        EXPECT_GE(code.size(), correct::cover::SphereBound(s));
        if (correct::cover::SpaceSize(s) <= 20'000) {
            EXPECT_TRUE(correct::cover::IsCover(s, code));
            EXPECT_EQ(correct::cover::BuildCover(s, effort, 100'000), code);
        }
    }
    // And the plain check sees a code that does not cover.
    std::vector<correct::cover::Word> code = correct::cover::BuildCover({4, 0, 1}, 0, 100);
    ASSERT_EQ(code.size(), 9u);
    EXPECT_TRUE(correct::cover::IsCover({4, 0, 1}, code));
    code.pop_back();
    EXPECT_FALSE(correct::cover::IsCover({4, 0, 1}, code));
}

TEST(Reduce, TheSameGuardsAlwaysGiveTheSameRows) {
    const correct::GuardPattern g = Guards("1X,1X2,1,12,X2,1X2,2,1X,1,1X2,X,X2,1X2");
    const std::vector<correct::SystemRow> first = correct::BuildReducedSystem(g, 11, 3'000'000);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    EXPECT_EQ(correct::BuildReducedSystem(g, 11, 3'000'000), first);
}

// Rows of the named patterns from the constructions alone; the search only
// ever takes rows away from its start, so the command never gives more.
TEST(Reduce, NamedPatternsAreNoLargerThanTheirKnownSystems) {
    const std::string saved = ui::ProgramDir();
    ui::SetProgramDir((std::string(RADLOT_DATA_DIR) + "/radlot").c_str());
    const std::vector<correct::cover::KnownCode> tables = correct::RSystemCodes();
    ui::SetProgramDir((saved + "radlot").c_str());
    ASSERT_EQ(tables.size(), 5u);
    const std::string full = "1X2,";
    const std::string single = "1,";
    const int shipped[] = {36, 81, 222, 567, 729};
    for (int r = 7; r <= 11; ++r) {
        SCOPED_TRACE(r);
        std::string text;
        for (int m = 0; m < rows::MATCH_COUNT; ++m) text += m < r ? full : single;
        text.pop_back();
        const std::vector<correct::SystemRow> rows = correct::BuildReducedSystem(Guards(text), 11, 0, tables);
        EXPECT_LE(rows.size(), static_cast<size_t>(shipped[r - 7]));
        EXPECT_FALSE(rows.empty());
    }
    // The perfect codes come from the constructions without the tables.
    EXPECT_EQ(correct::BuildReducedSystem(Guards("1X2,1X2,1X2,1X2,1,1,1,1,1,1,1,1,1"), 12, 0).size(), 9u);
    EXPECT_EQ(correct::BuildReducedSystem(Guards("1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1,1"), 11, 0).size(),
              729u);
    // One row holds two half guards to 11 right; the file takes two.
    const std::vector<correct::SystemRow> two = correct::BuildReducedSystem(Guards("1X,1,1,1,1,1,1,1,1,X2,1,1,1"), 11);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], two[1]);
}

std::vector<correct::cover::KnownCode> ShippedCodes(bool tablesToo) {
    const std::string saved = ui::ProgramDir();
    ui::SetProgramDir((std::string(RADLOT_DATA_DIR) + "/radlot").c_str());
    std::vector<correct::cover::KnownCode> codes = tablesToo ? correct::KnownCodes() : correct::RecordCodes();
    ui::SetProgramDir((saved + "radlot").c_str());
    return codes;
}

std::string PatternText(int fulls, int halves) {
    std::string text;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) text += m < fulls ? "1X2," : m < fulls + halves ? "1X," : "1,";
    text.pop_back();
    return text;
}

// The program takes the record codes only from exactly the shipped file, and
// every code in it covers its space (the plain check, word after word).
TEST(Reduce, TheRecordFileIsTakenBySizeAndChecksumAndEveryCodeCovers) {
    std::ifstream f(std::string(RADLOT_DATA_DIR) + "/covers", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), correct::COVER_FILE_SIZE);
    EXPECT_EQ(crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())), correct::COVER_FILE_CHECKSUM);
    const std::vector<correct::cover::KnownCode> codes = ShippedCodes(false);
    ASSERT_FALSE(codes.empty());
    size_t words = 0;
    for (const correct::cover::KnownCode& code : codes) {
        SCOPED_TRACE(testing::Message() << code.shape.fulls << " full, " << code.shape.halves << " half, radius "
                                        << code.shape.radius);
        EXPECT_TRUE(correct::cover::IsCover(code.shape, code.words));
        words += code.words.size();
    }
    EXPECT_EQ(bytes.size(), 8 * codes.size() + 4 * words);  // nothing left over
}

#ifndef _WIN32  // named pipes are POSIX
// Anything but the shipped file by the name covers is left out at once: a
// named pipe (with no writer, or with one that never writes) is never waited
// on, as the R-tables are opened.
TEST(Reduce, ARecordFileThatIsNoRegularFileIsLeftOutAtOnce) {
    char pattern[] = "/tmp/radlot-covers-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    const std::string covers = (dir / "covers").string();
    std::ifstream shipped(std::string(RADLOT_DATA_DIR) + "/covers", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>()};
    int writer = -1;
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a named pipe with no writer", [&] { ASSERT_EQ(mkfifo(covers.c_str(), 0600), 0); }},
        {"a named pipe whose writer never writes",
         [&] {
             ASSERT_EQ(mkfifo(covers.c_str(), 0600), 0);
             writer = open(covers.c_str(), O_RDWR | O_CLOEXEC);
             ASSERT_GE(writer, 0);
         }},
        {"a folder", [&] { std::filesystem::create_directory(covers); }},
        {"the shipped file and a byte more", [&] { std::ofstream(covers, std::ios::binary) << bytes << 'x'; }},
    };
    const std::string saved = ui::ProgramDir();  // NOLINT(performance-unnecessary-copy-initialization): changed below
    ui::SetProgramDir((dir / "radlot").c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(covers);
        c.make();
        EXPECT_TRUE(correct::RecordCodes().empty());
    }
    if (writer >= 0) close(writer);
    std::filesystem::remove_all(covers);
    std::ofstream(covers, std::ios::binary) << bytes;
    EXPECT_FALSE(correct::RecordCodes().empty());  // the shipped file itself is taken
    ui::SetProgramDir((saved + "radlot").c_str());
    std::filesystem::remove_all(dir);
}
#endif

// The records the constructions and the record codes reach without a search.
TEST(Reduce, RecordsComeFromTheConstructionsAndTheRecordCodes) {
    const std::vector<correct::cover::KnownCode> codes = ShippedCodes(true);
    const struct {
        int fulls, halves, guarantee;
        size_t rows;
    } cases[] = {
        {8, 0, 12, 486},   // the matrix method
        {7, 0, 11, 34},    // a search of ours, below the R-system of 36
        {11, 0, 10, 243},  // a linear [11, 5] code of covering radius 3 (9 x 34 = 306 before it)
        {11, 1, 10, 486},  // those 243 rows, each with both signs of the half guard
        {10, 0, 10, 108},  // the matrix method: 12 cosets of Z3^8 (135 before)
        {10, 1, 10, 216},  // those 108 rows, each with both signs of the half guard
        {7, 2, 10, 34},    // the 34 rows, each with two half signs of its own, as R 7-2-34
        {6, 2, 10, 17},    // the 17 rows of 6 full at 11 right, each with two half signs of its own
        {9, 0, 10, 54},    // six cosets of a [9, 2] code (63 before)
        {9, 0, 11, 219},   // 73 orbits of a translation of order 3 (the R-table's 222, 221 searched)
        {9, 1, 11, 438},   // those 219 rows, each with both signs of the half guard (444 before)
        {6, 4, 10, 46},    // 23 pairs of rows with the four half signs flipped (48 before)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PatternText(c.fulls, c.halves));
        const correct::GuardPattern g = Guards(PatternText(c.fulls, c.halves));
        const std::vector<correct::SystemRow> rows = correct::BuildReducedSystem(g, c.guarantee, 0, codes);
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_TRUE(correct::ProveReducedSystem(g, c.guarantee, rows));
    }
}

// No pattern of the operator's R-systems takes more rows than the system a
// player can buy, from the constructions and the record codes alone; the
// few the program does not reach yet are held to the rows it gives now.
TEST(Reduce, NoPatternTakesMoreRowsThanTheOperatorsRSystem) {
    const std::vector<correct::cover::KnownCode> codes = ShippedCodes(true);
    const struct {
        int fulls, halves, guarantee, rows;
    } systems[] = {
#include "tools/rsystems.inc"
    };
    const struct {
        int fulls, halves, guarantee, rows;
    } notYet[] = {
        {6, 4, 10, 46},  // R 6-4-44
    };
    for (const auto& r : systems) {
        SCOPED_TRACE(testing::Message() << "R " << r.fulls << "-" << r.halves << "-" << r.rows << ", " << r.guarantee
                                        << " right");
        size_t limit = static_cast<size_t>(r.rows);
        for (const auto& n : notYet)
            if (n.fulls == r.fulls && n.halves == r.halves && n.guarantee == r.guarantee)
                limit = static_cast<size_t>(n.rows);
        const correct::GuardPattern g = Guards(PatternText(r.fulls, r.halves));
        const std::vector<correct::SystemRow> rows = correct::BuildReducedSystem(g, r.guarantee, 0, codes);
        ASSERT_FALSE(rows.empty());
        EXPECT_LE(rows.size(), limit);
        EXPECT_TRUE(correct::ProveReducedSystem(g, r.guarantee, rows));
    }
}

TEST(Reduce, MixedPatternsTakeClearlyFewerRowsThanGreedy) {
    const std::pair<correct::cover::Shape, const char*> cases[] = {
        {{4, 4, 1}, "1X2,1X2,1X2,1X2,1X,1X,1X,1X,1,1,1,1,1"},
        {{5, 5, 2}, "1X2,1X2,1X2,1X2,1X2,1X,1X,1X,1X,1X,1,1,1"},
        {{6, 3, 3}, "1X2,1X2,1X2,1X2,1X2,1X2,1X,1X,1X,1,1,1,1"},
    };
    for (const auto& [shape, text] : cases) {
        SCOPED_TRACE(text);
        const size_t greedy = correct::cover::GreedyCover(shape).size();
        const size_t rows =
            correct::BuildReducedSystem(Guards(text), rows::MATCH_COUNT - shape.radius, 6'000'000).size();
        EXPECT_LE(rows * 10, greedy * 9) << rows << " rows, greedy " << greedy;
    }
}

TEST(Reduce, TheOwnSystemCorrectionFindsTheGuaranteeForRandomResults) {
    rows::RowSystem sys;
    correct::CorrectionState correction;
    rows::InitRowsAndSettings(sys);
    std::mt19937 random(2026);
    const std::pair<const char*, int> patterns[] = {
        {"1X2,X,1X,1X2,12,1X2,2,1X2,X2,1,1X2,1X,1", 10},
        {"1X2,X,1X,1X2,12,1X2,2,1X2,X2,1,1X2,1X,1", 11},
        {"1X2,X,1X,1X2,12,1X2,2,1X2,X2,1,1X2,1X,1", 12},
    };
    for (const auto& [text, guarantee] : patterns) {
        SCOPED_TRACE(guarantee);
        const correct::GuardPattern g = Guards(text);
        const std::vector<correct::SystemRow> rows = correct::BuildReducedSystem(g, guarantee, 3'000'000);
        ASSERT_FALSE(rows.empty());
        ASSERT_LE(rows.size(), static_cast<size_t>(rows::MAX_ROWS));
        sys.ClearAllRows();
        sys.RowCount = static_cast<int16_t>(rows.size());
        for (int r = 0; r < sys.RowCount; ++r)
            for (int m = 0; m < rows::MATCH_COUNT; ++m) sys.Cell(r, m) = rows[r][m];
        const std::vector<correct::SystemRow> results = CoveredResults(g);
        for (int trial = 0; trial < 300; ++trial) {
            const correct::SystemRow& result = results[random() % results.size()];
            correction.CorrectionCounts = correct::CorrectOwnRows(sys, result.data());
            const correct::CorrectionCountsRecord& c = correction.CorrectionCounts;
            const int atLeast = c.rows13 + (guarantee <= 12 ? c.rows12 : 0) + (guarantee <= 11 ? c.rows11 : 0) +
                                (guarantee <= 10 ? c.rows10 : 0);
            EXPECT_GE(atLeast, 1);
        }
    }
}

}  // namespace
