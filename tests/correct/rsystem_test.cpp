// The R-system correction: the R question, the entry rules of the R-system
// column, the table files rtable.7 .. rtable.11 (only the shipped ones are
// taken: every damaged or foreign form is refused), the counts against a
// brute-force count, the listing, and the R-system's rows against the
// R-system correction.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "correct/correct.h"
#include "correct/rsystem.h"
#include "generate/generator.h"
#include "rows/grid.h"
#include "rows/rowsystem.h"
#include "tests/harness.h"

#ifndef RADLOT_DATA_DIR
#define RADLOT_DATA_DIR "data"
#endif

namespace {

const char* const REDUCED_PROMPT = "Flytta markören och tryck '1','X','2' eller '6'.  F1:Rätt per rad   ESC:Avbryt";
const char* const PAGE_PROMPT = "Tryck på tangent för nästa sidas resultat...";

std::string Trim(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// The bytes of rtable.<r> as the program ships it.
std::string ShippedTable(int r) {
    std::ifstream f(std::string(RADLOT_DATA_DIR) + "/rtable." + std::to_string(r), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The signs of the shipped rtable.<r>, row after row.
std::vector<int16_t> ShippedSigns(int r) {
    const std::string bytes = ShippedTable(r);
    std::vector<int16_t> signs;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        signs.push_back(
            static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    return signs;
}

// Keys that enter an R-system in the second column from match 1 down: '6' for
// a full cover, '1', 'X' or '2' for a single sign, '.' to leave a match empty.
std::vector<KeyPress> GuardKeys(const std::string& cells) {
    std::vector<KeyPress> keys = {ui::Key::RIGHT};
    for (char c : cells) {
        if (c != '.') keys.push_back(c);
        keys.push_back(ui::Key::DOWN);
    }
    return keys;
}

}  // namespace

class RSystemTest : public ProgramTest {
public:
    std::string SelfPath() const { return (Dir() / "radlot").string(); }

    // rtable.<r> in the program's directory holding these bytes.
    void WriteTable(const std::filesystem::path& dir, int r, const std::string& bytes) {
        std::ofstream(dir / ("rtable." + std::to_string(r)), std::ios::binary) << bytes;
    }
    void WriteTable(int r, const std::string& bytes) { WriteTable(Dir(), r, bytes); }
    // The table that comes with the program.
    void InstallTable(int r) { WriteTable(r, ShippedTable(r)); }

    // Keys that open the R-system screen for r.
    static std::vector<KeyPress> OpenKeys(int r) {
        std::vector<KeyPress> keys = {ui::Key::F3, ui::Key::F2, 'r'};
        for (char c : std::to_string(r)) keys.push_back(c);
        if (r < 10) keys.push_back(ui::Key::ENTER);
        return keys;
    }

    int RunKeys(const std::vector<KeyPress>& keys, const std::string& self = "") {
        ResetProgram();
        for (const KeyPress& k : keys) backend.PushKey(k.code);
        return Run(self.empty() ? SelfPath() : self);
    }

    static std::vector<KeyPress> Join(std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    static bool ResultAreaBlank() {
        for (int y = 5; y <= 13; ++y)
            if (Trim(Text(40, y, 40)) != "") return false;
        return true;
    }
};

TEST_F(RSystemTest, AsksRUntilValidThenDrawsBothColumns) {
    InstallTable(7);
    // 6, 12, ESC, an empty entry, 0 and "x" are all asked again.
    const std::vector<KeyPress> asking = {
        ui::Key::F3, ui::Key::F2,    'r', '6',           ui::Key::ENTER, '1', '2', ui::Key::ESC, ui::Key::ENTER,
        '0',         ui::Key::ENTER, 'x', ui::Key::ENTER};
    ASSERT_EQ(RunKeys(asking), WAITING);
    EXPECT_EQ(Text(1, 24, 21), "Ange R-system (7-11):");
    EXPECT_EQ(Text(6, 4, 6), "      ");

    ASSERT_EQ(RunKeys(Join(asking, {'7', ui::Key::ENTER})), WAITING);
    EXPECT_EQ(Text(12, 3, 4), "R-7 ");
    EXPECT_EQ(Text(6, 4, 12), "┌────┐┌────┐");
    EXPECT_EQ(Text(6, 21, 12), "└────┘└────┘");
    EXPECT_EQ(AttrAt(12, 4), 0x0F);
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        EXPECT_EQ(Text(7, rows::MatchLine(m), 3), " X ") << m;
        EXPECT_EQ(Text(13, rows::MatchLine(m), 3), "   ") << m;
    }
    EXPECT_EQ(Trim(Line(24)), REDUCED_PROMPT);
    EXPECT_TRUE(ResultAreaBlank());
    EXPECT_EQ(con::WhereX(), 6);
    EXPECT_EQ(con::WhereY(), 5);
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(AttrAt(x, 1), 0x27) << x;

    // Two digits end the field by themselves.
    InstallTable(11);
    ASSERT_EQ(RunKeys({ui::Key::F3, ui::Key::F2, 'R', '1', '1'}), WAITING);
    EXPECT_EQ(Text(12, 3, 4), "R-11");
}

TEST_F(RSystemTest, EntryRules) {
    InstallTable(7);
    const std::vector<KeyPress> open = OpenKeys(7);

    // Six covers and one empty match: incomplete, F1 does nothing.
    ASSERT_EQ(RunKeys(Join(open, Join(GuardKeys("666666XXXXX.X"), {ui::Key::F1}))), WAITING);
    EXPECT_TRUE(ResultAreaBlank());
    EXPECT_EQ(Trim(Line(24)), REDUCED_PROMPT);
    EXPECT_EQ(Trim(Text(21, 12, 59)), "");
    EXPECT_EQ(Text(13, 5, 3), "1X2");
    EXPECT_EQ(Text(13, rows::MatchLine(6), 3), " X ");
    EXPECT_EQ(Text(13, rows::MatchLine(11), 3), "   ");

    // An eighth '6' for R = 7 changes nothing; the entry is then complete.
    ASSERT_EQ(RunKeys(Join(open, GuardKeys("66666666XXXXX"))), WAITING);
    EXPECT_EQ(Text(13, rows::MatchLine(7), 3), "   ");
    EXPECT_EQ(correction.GuardRow[7], rows::SIGN_NONE);
    EXPECT_EQ(correct::CountFullCovers(correction.GuardRow), 7);
    EXPECT_TRUE(ResultAreaBlank());
    ASSERT_EQ(RunKeys(Join(open, Join(GuardKeys("66666666XXXXX"),
                                      {ui::Key::UP, ui::Key::UP, ui::Key::UP, ui::Key::UP, ui::Key::UP, '1'}))),
              WAITING);
    EXPECT_EQ(Text(13, rows::MatchLine(7), 3), "1  ");
    EXPECT_TRUE(correct::IsRowComplete(correction.GuardRow));
    // The single signs right but the '1': 5, and one more for each X of a row
    // of rtable.7 (5 of its rows hold 4 X, one holds 5).
    EXPECT_EQ(Text(40, 5, 40), "Antal rätt:    9    10   11   12   13   ");
    EXPECT_EQ(Text(40, 7, 40), "Antal rader:   5    1    0    0    0    ");
    EXPECT_EQ(Trim(Text(40, 9, 40)), "");  // no average odds here

    // A single sign over a full cover frees it and blanks the result area ...
    const std::vector<KeyPress> complete = Join(open, GuardKeys("6666666XXXXXX"));
    ASSERT_EQ(RunKeys(Join(complete,
                           {ui::Key::UP, ui::Key::UP, ui::Key::UP, ui::Key::UP, ui::Key::UP, ui::Key::UP, ui::Key::UP,
                            ui::Key::UP, ui::Key::UP, ui::Key::UP, ui::Key::UP, ui::Key::UP, ui::Key::UP, '2'})),
              WAITING);
    EXPECT_EQ(Text(13, 5, 3), "  2");
    EXPECT_EQ(correct::CountFullCovers(correction.GuardRow), 6);
    EXPECT_TRUE(ResultAreaBlank());
    // ... until another full cover is entered; the '2' on match 1 now counts.
    ASSERT_EQ(RunKeys(Join(complete, {ui::Key::UP,   ui::Key::UP,   ui::Key::UP,
                                      ui::Key::UP,   ui::Key::UP,   ui::Key::UP,
                                      ui::Key::UP,   ui::Key::UP,   ui::Key::UP,
                                      ui::Key::UP,   ui::Key::UP,   ui::Key::UP,
                                      ui::Key::UP,   '2',           ui::Key::DOWN,
                                      ui::Key::DOWN, ui::Key::DOWN, ui::Key::DOWN,
                                      ui::Key::DOWN, ui::Key::DOWN, ui::Key::DOWN,
                                      ui::Key::DOWN, ui::Key::DOWN, ui::Key::DOWN,
                                      ui::Key::DOWN, ui::Key::DOWN, '6'})),
              WAITING);
    EXPECT_EQ(Text(13, 20, 3), "1X2");
    EXPECT_EQ(Text(40, 7, 40), "Antal rader:   5    1    0    0    0    ");
}

TEST_F(RSystemTest, ColumnsAndTheResultColumn) {
    InstallTable(7);
    const std::vector<KeyPress> open = OpenKeys(7);
    struct Case {
        std::vector<KeyPress> keys;
        int x, y;  // text cursor
    };
    const Case cases[] = {
        {{ui::Key::RIGHT}, 12, 5},
        {{ui::Key::RIGHT, ui::Key::RIGHT, ui::Key::DOWN}, 12, 6},
        {{ui::Key::RIGHT, ui::Key::LEFT}, 6, 5},
        {{ui::Key::LEFT, ui::Key::LEFT, ui::Key::UP}, 6, 5},
        {{ui::Key::RIGHT, ui::Key::DOWN, ui::Key::DOWN, ui::Key::DOWN, ui::Key::LEFT}, 6, 9},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunKeys(Join(open, c.keys)), WAITING);
        EXPECT_EQ(con::WhereX(), c.x);
        EXPECT_EQ(con::WhereY(), c.y);
    }

    // In the result column '6' does nothing; signs go to ResultRow.
    ASSERT_EQ(RunKeys(Join(open, {'6', ui::Key::DOWN, '2', ui::Key::DOWN, '1', ui::Key::UP})), WAITING);
    EXPECT_EQ(correction.ResultRow[0], rows::SIGN_X);
    EXPECT_EQ(correction.ResultRow[1], rows::SIGN_2);
    EXPECT_EQ(correction.ResultRow[2], rows::SIGN_1);
    EXPECT_EQ(Text(7, 5, 3), " X ");
    EXPECT_EQ(Text(7, 6, 3), "  2");
    EXPECT_EQ(Text(7, 7, 3), "1  ");
    EXPECT_EQ(correct::CountFullCovers(correction.GuardRow), 0);
    for (rows::Sign s : correction.GuardRow) EXPECT_EQ(s, rows::SIGN_NONE);
    EXPECT_EQ(con::WhereX(), 6);
    EXPECT_EQ(con::WhereY(), 6);
}

TEST_F(RSystemTest, ResultRowIsSharedAndGuardRowStartsEmpty) {
    InstallTable(8);
    // Own screen: '1' on match 1; then the R screen shows it and takes a '2'
    // on match 2 and a cover on match 1; then both screens again.
    const std::vector<KeyPress> keys = Join(Join({ui::Key::F3, ui::Key::F2, 'e', '1', ui::Key::ESC}, OpenKeys(8)),
                                            {ui::Key::DOWN, '2', ui::Key::RIGHT, ui::Key::UP, '6', ui::Key::ESC});
    ASSERT_EQ(RunKeys(keys), WAITING);
    EXPECT_EQ(AttrAt(1, 1), 0x2E);
    ASSERT_EQ(RunKeys(Join(keys, {ui::Key::F3, ui::Key::F2, 'e'})), WAITING);
    EXPECT_EQ(Text(7, 5, 3), "1  ");
    EXPECT_EQ(Text(7, 6, 3), "  2");
    ASSERT_EQ(RunKeys(Join(Join(keys, OpenKeys(8)), {})), WAITING);
    EXPECT_EQ(Text(12, 3, 3), "R-8");
    EXPECT_EQ(Text(7, 5, 3), "1  ");
    EXPECT_EQ(Text(7, 6, 3), "  2");
    EXPECT_EQ(Text(13, 5, 3), "   ");
    for (rows::Sign s : correction.GuardRow) EXPECT_EQ(s, rows::SIGN_NONE);
}

TEST_F(RSystemTest, EveryShippedTableIsReadAndCounted) {
    struct Case {
        int r;
        const char* rights;
        const char* rows;
    };
    // Result all X, R covers and then X on the other matches: a row has its
    // 13 - R single signs right and one more for each X it holds. The numbers
    // are those of the shipped tables (rtable.11 holds the all-X row).
    const Case cases[] = {
        {7, "Antal rätt:    9    10   11   12   13   ", "Antal rader:   9    5    1    0    0    "},
        {8, "Antal rätt:    9    10   11   12   13   ", "Antal rader:   15   6    1    0    0    "},
        {9, "Antal rätt:    9    10   11   12   13   ", "Antal rader:   24   9    1    0    0    "},
        {10, "Antal rätt:    9    10   11   12   13   ", "Antal rader:   32   7    2    0    0    "},
        {11, "Antal rätt:    8    10   11   12   13   ", "Antal rader:   132  0    0    0    1    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("R-" + std::to_string(c.r));
        // Emptied, not removed: the folder is the current one.
        for (const auto& entry : std::filesystem::directory_iterator(Dir())) std::filesystem::remove_all(entry);
        InstallTable(c.r);
        std::string cells(static_cast<size_t>(c.r), '6');
        cells += std::string(static_cast<size_t>(13 - c.r), 'X');
        ASSERT_EQ(RunKeys(Join(OpenKeys(c.r), GuardKeys(cells))), WAITING);
        EXPECT_EQ(Trim(Text(12, 3, 4)), "R-" + std::to_string(c.r));
        EXPECT_EQ(Text(40, 5, 40), c.rights);
        EXPECT_EQ(Text(40, 7, 40), c.rows);
    }
}

TEST_F(RSystemTest, AnyTableButTheShippedOneEndsTheProgram) {
    // Little-endian bytes of a sign value.
    const auto le = [](int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; };
    const std::string t7 = ShippedTable(7);
    const std::string t9 = ShippedTable(9);
    const std::string t10 = ShippedTable(10);
    const std::string t11 = ShippedTable(11);
    std::string value3 = t9;  // a sign of row 100 made 3
    value3.replace(100 * 9 * 2 + 4, 2, le(3));
    std::string flipped = t11;  // one byte of the middle row flipped
    flipped[364 * 11 * 2 + 6] = static_cast<char>(flipped[364 * 11 * 2 + 6] ^ 0x01);
    std::string highByte = t7;  // 256 or 257: a sign in its low byte
    highByte[21 * 2 + 1] = 1;
    std::string swapped = t10;  // the same rows, two of them swapped
    swapped.replace(0, 20, t10.substr(20, 20));
    swapped.replace(20, 20, t10.substr(0, 20));
    std::string allX;  // the right size, every sign X
    for (int i = 0; i < 36 * 7; ++i) allX += le(1);
    struct Case {
        const char* what;
        int r;
        int writeR;  // the file written: rtable.<writeR>, 0 for none
        std::string bytes;
        int number;
    };
    const Case cases[] = {
        {"no table at all", 7, 0, "", 30},
        {"only rtable.1: the name must be rtable.10", 10, 1, t11, 30},
        {"one byte short", 7, 7, t7.substr(0, t7.size() - 1), 31},
        {"one sign short", 11, 11, t11.substr(0, t11.size() - 2), 31},
        {"empty", 9, 9, "", 31},
        {"one byte more", 7, 7, t7 + '\x00', 31},
        {"a row more", 10, 10, t10 + t10.substr(0, 20), 31},
        {"rtable.8 copied as rtable.7", 7, 7, ShippedTable(8), 31},
        {"rtable.7 copied as rtable.8", 8, 8, t7, 31},
        {"a value 3", 9, 9, value3, 31},
        {"one flipped byte", 11, 11, flipped, 31},
        {"a high byte set", 7, 7, highByte, 31},
        {"two rows swapped", 10, 10, swapped, 31},
        {"every sign X", 7, 7, allX, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied, not removed: the folder is the current one.
        for (const auto& entry : std::filesystem::directory_iterator(Dir())) std::filesystem::remove_all(entry);
        if (c.writeR != 0) WriteTable(c.writeR, c.bytes);
        ASSERT_EQ(RunKeys(OpenKeys(c.r)), 1);
        EXPECT_EQ(Text(30, 14, 19), "Systemfel nummer " + std::to_string(c.number));
        EXPECT_EQ(Text(30, 12, 20), "VIKSUND-DATATJÄNSTER");
    }
}

TEST_F(RSystemTest, ProgramFolderOfAnyLengthFindsItsTable) {
    // Folders past the 80 bytes a DOS path could hold: two levels of names,
    // 150 to 300 characters in all.
    for (size_t length : {size_t{150}, size_t{300}}) {
        const std::filesystem::path dir = Dir() / std::string(length / 2, 'd') / std::string(length / 2, 'e');
        std::filesystem::create_directories(dir);
        WriteTable(dir, 7, ShippedTable(7));
        ASSERT_GE(dir.string().size(), length);
        ASSERT_EQ(RunKeys(OpenKeys(7), (dir / "radlot").string()), WAITING) << length;
        EXPECT_EQ(Text(12, 3, 3), "R-7") << length;
    }
}

#ifndef _WIN32  // named pipes and /dev are POSIX
TEST_F(RSystemTest, TableThatIsNoRegularFileCannotBeOpened) {
    // A named pipe (with or without a writer) or a device never holds the
    // program: each is a table that cannot be opened.
    const std::string table = (Dir() / "rtable.7").string();
    for (const char* what : {"pipe", "pipe with a writer", "device"}) {
        std::filesystem::remove(table);
        int writer = -1;
        if (std::string(what) == "device") {
            std::filesystem::create_symlink("/dev/zero", table);
        } else {
            ASSERT_EQ(mkfifo(table.c_str(), 0666), 0);
            if (std::string(what) != "pipe") {
                const int reader = open(table.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                writer = open(table.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                close(reader);
                ASSERT_GE(writer, 0);
            }
        }
        EXPECT_EQ(RunKeys(OpenKeys(7)), 1) << what;
        EXPECT_EQ(Text(30, 14, 19), "Systemfel nummer 30") << what;
        if (writer >= 0) close(writer);
    }
}
#endif

TEST_F(RSystemTest, CountMatchesBruteForce) {
    ASSERT_EQ(Run(), WAITING);
    std::mt19937 random(20240601);
    for (int round = 0; round < 200; ++round) {
        const auto r = static_cast<int16_t>(7 + round % 5);
        const int rows = 1 + static_cast<int>(random() % 60);
        std::vector<rows::Sign> table(static_cast<size_t>(rows * r));
        for (rows::Sign& s : table) s = static_cast<rows::Sign>(random() % 20 == 0 ? 5 : random() % 3);
        rows::Sign result[rows::MATCH_COUNT];
        for (rows::Sign& s : result) s = static_cast<rows::Sign>(random() % 3);
        rows::Sign guard[rows::MATCH_COUNT];
        for (rows::Sign& s : guard) s = static_cast<rows::Sign>(random() % 3);
        for (int placed = 0; placed < r;) {
            const int m = static_cast<int>(random() % rows::MATCH_COUNT);
            if (guard[m] != rows::SIGN_ALL) guard[m] = rows::SIGN_ALL, ++placed;
        }

        // Each table row spelt out as a full row and counted sign by sign.
        std::vector<int> rights;
        for (int j = 0; j < rows; ++j) {
            int k = 0, right = 0;
            for (int m = 0; m < rows::MATCH_COUNT; ++m) {
                const rows::Sign s = guard[m] == rows::SIGN_ALL ? table[static_cast<size_t>(j * r + k++)] : guard[m];
                if (s == result[m]) ++right;
            }
            rights.push_back(right);
        }
        int lowRight = 0, lowRows = 0, high[14] = {};
        for (int n : rights) {
            if (n >= 10)
                ++high[n];
            else if (n > lowRight)
                lowRight = n;
        }
        for (int n : rights)
            if (n == lowRight && n < 10) ++lowRows;

        correction.CorrectionCounts = {9, 9, 9, 9, 9, 9};
        correction.CorrectionCounts =
            correct::CorrectReducedRows(result, guard, table.data(), r, static_cast<int16_t>(rows));
        ASSERT_EQ(correction.CorrectionCounts.lowRight, lowRight) << round;
        ASSERT_EQ(correction.CorrectionCounts.lowRows, lowRows) << round;
        ASSERT_EQ(correction.CorrectionCounts.rows10, high[10]) << round;
        ASSERT_EQ(correction.CorrectionCounts.rows11, high[11]) << round;
        ASSERT_EQ(correction.CorrectionCounts.rows12, high[12]) << round;
        ASSERT_EQ(correction.CorrectionCounts.rows13, high[13]) << round;
    }
}

TEST_F(RSystemTest, HelpersAndRowCounts) {
    const int16_t expected[] = {0, 36, 81, 222, 567, 729, 0};
    for (int16_t r = 6; r <= 12; ++r) EXPECT_EQ(correct::ReducedRowCount(r), expected[r - 6]) << r;
    rows::Sign row[rows::MATCH_COUNT] = {6, 6, 0, 1, 2, 6, 6, 6, 6, 6, 6, 1, 6};
    EXPECT_EQ(correct::CountFullCovers(row), 9);
    EXPECT_TRUE(correct::IsRowComplete(row));
    row[12] = rows::SIGN_NONE;
    EXPECT_FALSE(correct::IsRowComplete(row));
    EXPECT_EQ(correct::CountFullCovers(row), 8);
}

TEST_F(RSystemTest, ListingHasThreePagesForR7) {
    // Result all X and X on the six single signs: row j has 6 right and one
    // more for each X among its seven signs in the shipped rtable.7.
    InstallTable(7);
    const std::vector<int16_t> signs = ShippedSigns(7);
    ASSERT_EQ(signs.size(), 36u * 7);
    std::vector<int> rights(36, 6);
    for (size_t i = 0; i < signs.size(); ++i) rights[i / 7] += signs[i] == rows::SIGN_X ? 1 : 0;
    const auto page = [&rights](int first) {
        std::string text = "Antal rätt:";
        for (int j = first; j < first + 12; ++j)
            text += (std::to_string(rights[static_cast<size_t>(j)]) + "   ").substr(0, 4);
        return text;
    };
    const std::vector<KeyPress> complete = Join(OpenKeys(7), GuardKeys("6666666XXXXXX"));

    ASSERT_EQ(RunKeys(Join(complete, {ui::Key::F1})), WAITING);
    EXPECT_EQ(Text(21, 12, 59), "Radnummer: 1   2   3   4   5   6   7   8   9   10  11  12  ");
    EXPECT_EQ(Text(21, 14, 59), page(0));
    EXPECT_EQ(Trim(Line(24)), PAGE_PROMPT);

    ASSERT_EQ(RunKeys(Join(complete, {ui::Key::F1, 'a'})), WAITING);
    EXPECT_EQ(Text(21, 12, 59), "Radnummer: 13  14  15  16  17  18  19  20  21  22  23  24  ");
    EXPECT_EQ(Text(21, 14, 59), page(12));

    ASSERT_EQ(RunKeys(Join(complete, {ui::Key::F1, 'a', ui::Key::DOWN})), WAITING);
    EXPECT_EQ(Text(21, 12, 59), "Radnummer: 25  26  27  28  29  30  31  32  33  34  35  36  ");
    EXPECT_EQ(Text(21, 14, 59), page(24));

    ASSERT_EQ(RunKeys(Join(complete, {ui::Key::F1, 'a', ui::Key::DOWN, ui::Key::F1})), WAITING);
    EXPECT_EQ(Trim(Line(24)), REDUCED_PROMPT);
    EXPECT_EQ(Trim(Text(21, 12, 59)), "");
    EXPECT_EQ(Text(40, 5, 11), "Antal rätt:");

    // ESC on the first page; then ESC leaves the screen with the menu bar back.
    ASSERT_EQ(RunKeys(Join(complete, {ui::Key::F1, ui::Key::ESC})), WAITING);
    EXPECT_EQ(Trim(Line(24)), REDUCED_PROMPT);
    EXPECT_EQ(Trim(Text(21, 12, 59)), "");
    ASSERT_EQ(RunKeys(Join(complete, {ui::Key::F1, ui::Key::ESC, ui::Key::ESC})), WAITING);
    EXPECT_EQ(AttrAt(1, 1), 0x2E);
    EXPECT_EQ(Text(6, 4, 6), "┌────┐");
    EXPECT_EQ(session.DataChanged, 0);
    EXPECT_EQ(sys.RowCount, 2);
}

// ---- the R-system as own rows ----

class RSystemRows : public ProgramTest {
public:
    void SetUp() override {
        ProgramTest::SetUp();
        rows::InitRowsAndSettings(sys);
        ui::SetProgramDir((std::string(RADLOT_DATA_DIR) + "/radlot").c_str());
    }
};

// The rows `radlot rsystem` writes, corrected as own rows, count what the
// R-system correction counts for the same guards, for every R and results
// near and far from the guards.
TEST_F(RSystemRows, OwnRowsCountAsTheRSystemCorrection) {
    std::mt19937 random(4876);
    for (int16_t r = correct::R_MIN; r <= correct::R_MAX; ++r) {
        const int16_t rows = correct::ReducedRowCount(r);
        std::vector<rows::Sign> table(static_cast<size_t>(rows) * static_cast<size_t>(r));
        ASSERT_EQ(correct::ReadReducedTable(table.data(), rows, r), files::DONE);
        for (int round = 0; round < 40; ++round) {
            rows::Sign guard[rows::MATCH_COUNT];
            for (rows::Sign& s : guard) s = static_cast<rows::Sign>(random() % 3);
            for (int placed = 0; placed < r;) {
                const int m = static_cast<int>(random() % rows::MATCH_COUNT);
                if (guard[m] != rows::SIGN_ALL) guard[m] = rows::SIGN_ALL, ++placed;
            }
            sys.ClearAllRows();
            sys.RowCount = rows;
            correct::FillReducedRows(sys, guard, table.data(), r, rows);
            // A result whose singles are right (the guarantee holds), or any.
            rows::Sign result[rows::MATCH_COUNT];
            for (int m = 0; m < rows::MATCH_COUNT; ++m)
                result[m] =
                    guard[m] != rows::SIGN_ALL && round % 2 == 0 ? guard[m] : static_cast<rows::Sign>(random() % 3);
            correction.CorrectionCounts = correct::CorrectOwnRows(sys, result);
            const correct::CorrectionCountsRecord own = correction.CorrectionCounts;
            correction.CorrectionCounts = correct::CorrectReducedRows(result, guard, table.data(), r, rows);
            const std::string what = "R-" + std::to_string(r) + " round " + std::to_string(round);
            EXPECT_EQ(own.rows13, correction.CorrectionCounts.rows13) << what;
            EXPECT_EQ(own.rows12, correction.CorrectionCounts.rows12) << what;
            EXPECT_EQ(own.rows11, correction.CorrectionCounts.rows11) << what;
            EXPECT_EQ(own.rows10, correction.CorrectionCounts.rows10) << what;
            EXPECT_EQ(own.lowRight, correction.CorrectionCounts.lowRight) << what;
            EXPECT_EQ(own.lowRows, correction.CorrectionCounts.lowRows) << what;
            if (round % 2 == 0) {
                EXPECT_GT(own.rows11 + own.rows12 + own.rows13, 0) << what << ": the guarantee";
            }
            // Every row holds the singles as given, and the rows differ.
            for (int j = 0; j < rows; ++j)
                for (int m = 0; m < rows::MATCH_COUNT; ++m)
                    if (guard[m] != rows::SIGN_ALL) {
                        ASSERT_EQ(sys.Cell(j, m), guard[m]);
                    }
            for (int j = 1; j < rows && round == 0; ++j) {
                ASSERT_FALSE(generate::IsDuplicateRow(sys, static_cast<int16_t>(j))) << what << " row " << j;
            }
        }
    }
}
