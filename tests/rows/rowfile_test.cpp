// The row file play1.pl1: loading, saving, the save question, and what a
// damaged file or a failing disk may and may not do.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "rows/grid.h"
#include "rows/rowfile.h"
#include "rows/rowsystem.h"
#include "rows/safekeeping.h"
#include "tests/harness.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Set16(Bytes& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// A file laid out by hand as the program has always written it: 3 rows, odds
// that differ per match and sign, a reserved area full of a pattern, odd
// targets with tolerances, a hand-set mask, and 5 stray bytes after the rows.
constexpr int ROWS = 3;
int HandOdds(int m, int k) { return 100 * k + 7 * m + 1; }
uint8_t HandReserved(int i) { return static_cast<uint8_t>(i * 37 + 5); }
rows::Sign HandCell(int r, int m) { return static_cast<rows::Sign>((r * 13 + m) % 4 - 1); }  // -1, 0, 1, 2

Bytes HandMadeFile() {
    Bytes b;
    Put16(b, ROWS);
    for (int m = 0; m < 13; ++m)
        for (int k = 0; k < 3; ++k) Put16(b, HandOdds(m, k));
    for (int i = 0; i < 78; ++i) b.push_back(HandReserved(i));
    Put16(b, 15);  // targets 7.5, 2.5, 3
    Put16(b, 5);
    Put16(b, 6);
    Put16(b, 1);  // tolerances
    Put16(b, 2);
    Put16(b, 0);
    Put16(b, 0x1005);  // matches 1, 3 and 13 by hand
    for (int r = 0; r < ROWS; ++r)
        for (int m = 0; m < 13; ++m) Put16(b, HandCell(r, m));
    for (uint8_t extra : {0xDE, 0xAD, 0xBE, 0xEF, 0x07}) b.push_back(extra);
    return b;
}
constexpr size_t HAND_SIZE = 172 + 26 * ROWS;

void WriteFile(const std::string& name, const Bytes& b) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
Bytes ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
mode_t ModeOf(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
    return st.st_mode & 07777;
}

class RowFileTest : public ProgramTest {
public:
    void TearDown() override {
        files::InjectFault(files::FAULT_NONE);
        ProgramTest::TearDown();
    }

    // The names in the current directory, to catch left-over temporary files.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Dir())) names.insert(e.path().filename().string());
        return names;
    }

    // The program as after start-up, with a system of its own in memory that
    // differs from the hand-made file everywhere.
    void StartWithOwnSystem(int rows) {
        rows::InitRowsAndSettings(sys);
        sys.RowCount = static_cast<int16_t>(rows);
        for (int r = 0; r < rows; ++r)
            for (int m = 0; m < 13; ++m) sys.Cell(r, m) = static_cast<rows::Sign>((r + 2 * m) % 3);
        for (int m = 0; m < 13; ++m)
            for (int k = 0; k < 3; ++k) sys.MatchOdds[m][k] = static_cast<int16_t>((m * 71 + k * 333) % 1001);
        for (int i = 0; i < rows::RESERVED_SIZE; ++i) sys.settingsReserved[i] = static_cast<uint8_t>(255 - i);
        sys.SignTargets[0].halves = 26;
        sys.SignTargets[1].halves = 0;
        sys.SignTargets[2].halves = 3;
        sys.SignTolerances[0] = 9;
        sys.SignTolerances[1] = 0;
        sys.SignTolerances[2] = 1;
        sys.ManualOddsMask = 0x1FFF;
    }

    // Runs f; the status of a system error, or -1 when f returned.
    template <typename F>
    int ExitStatusOf(F&& f) {
        try {
            f();
            return -1;
        } catch (const con::ProgramExited& e) {
            return e.status;
        }
    }

    // Runs check in a child process as nobody (root may write any file and
    // folder, so only then do the permissions count) and gives the child's
    // exit status: check's answer, 4 when it could not become nobody, -1 when
    // it did not exit.
    template <typename F>
    int AsNobody(F&& check) {
        const pid_t child = fork();
        if (child < 0) return -1;
        if (child == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
            _exit(check());
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
};

TEST_F(RowFileTest, NoFileKeepsTheDefaultsAndWritesNothing) {
    ASSERT_EQ(Run(), WAITING);
    EXPECT_EQ(sys.RowCount, 2);
    EXPECT_EQ(sys.MatchOdds[12][0], 538);
    EXPECT_EQ(Text(1, 24, 31), "'1' = 7±0  'X' = 3±0  '2' = 3±0");
    EXPECT_TRUE(Files().empty());
}

TEST_F(RowFileTest, HandMadeFileLoadsFieldByField) {
    const Bytes file = HandMadeFile();
    WriteFile("play1.pl1", file);
    ASSERT_EQ(Run(), WAITING);

    EXPECT_EQ(sys.RowCount, ROWS);
    for (int m = 0; m < 13; ++m)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(sys.MatchOdds[m][k], HandOdds(m, k)) << m << "," << k;
    for (int i = 0; i < rows::RESERVED_SIZE; ++i) EXPECT_EQ(sys.settingsReserved[i], HandReserved(i)) << i;
    EXPECT_EQ(sys.SignTargets[0].halves, 15);
    EXPECT_EQ(sys.SignTargets[1].halves, 5);
    EXPECT_EQ(sys.SignTargets[2].halves, 6);
    EXPECT_EQ(sys.SignTolerances[0], 1);
    EXPECT_EQ(sys.SignTolerances[1], 2);
    EXPECT_EQ(sys.SignTolerances[2], 0);
    EXPECT_EQ(sys.ManualOddsMask, 0x1005);
    for (int r = 0; r < ROWS; ++r)
        for (int m = 0; m < 13; ++m) EXPECT_EQ(sys.Cell(r, m), HandCell(r, m)) << r << "," << m;
    for (int r = ROWS; r < rows::MAX_ROWS; ++r)
        for (int m = 0; m < 13; ++m) ASSERT_EQ(sys.Cell(r, m), rows::SIGN_NONE) << r << "," << m;

    // The stored values stand as they are and are what the screen shows.
    EXPECT_EQ(Text(1, 24, 35), "'1' = 7.5±1  'X' = 2.5±2  '2' = 3±0");
    EXPECT_EQ(Text(40, 24, 34), "'1' = 0.1% 'X' = 10.1% '2' = 20.1%");
    EXPECT_EQ(ReadFile("play1.pl1"), file);
}

TEST_F(RowFileTest, LoadedSystemSavesBackByteForByteWithoutTheStrayTail) {
    const Bytes file = HandMadeFile();
    WriteFile("play1.pl1", file);
    ASSERT_EQ(Run(), WAITING);
    ASSERT_TRUE(Call([&] { rows::SaveRowFile(sys); }));
    EXPECT_EQ(ReadFile("play1.pl1"), Bytes(file.begin(), file.begin() + HAND_SIZE));
    EXPECT_EQ(Files(), std::set<std::string>{"play1.pl1"});
}

TEST_F(RowFileTest, SaveAndLoadRoundTrip) {
    const struct {
        int rows;
        size_t size;
    } cases[] = {{2, 224}, {13, 510}, {1008, 26380}};
    const mode_t oldMask = umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        StartWithOwnSystem(c.rows);
        const std::vector<rows::Sign> rows(sys.RowTable);
        int16_t odds[13][3];
        std::memcpy(odds, sys.MatchOdds, sizeof odds);
        uint8_t reserved[rows::RESERVED_SIZE];
        std::memcpy(reserved, sys.settingsReserved, sizeof reserved);

        ASSERT_TRUE(Call([&] { rows::SaveRowFile(sys); }));
        const Bytes saved = ReadFile("play1.pl1");
        ASSERT_EQ(saved.size(), c.size);
        EXPECT_EQ(saved[0], c.rows & 0xFF);
        EXPECT_EQ(saved[1], c.rows >> 8);
        EXPECT_EQ(ModeOf("play1.pl1"), 0644u);  // a new file: 0666 less the umask 022

        ResetProgram();
        rows::InitRowsAndSettings(sys);
        ASSERT_TRUE(Call([&] { rows::LoadRowFile(sys); }));
        EXPECT_EQ(sys.RowCount, c.rows);
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), sys.RowTable.begin()));
        EXPECT_EQ(std::memcmp(odds, sys.MatchOdds, sizeof odds), 0);
        EXPECT_EQ(std::memcmp(reserved, sys.settingsReserved, sizeof reserved), 0);
        EXPECT_EQ(sys.SignTargets[0].halves, 26);
        EXPECT_EQ(sys.SignTargets[2].halves, 3);
        EXPECT_EQ(sys.SignTolerances[0], 9);
        EXPECT_EQ(sys.SignTolerances[2], 1);
        EXPECT_EQ(sys.ManualOddsMask, 0x1FFF);
        EXPECT_EQ(Files(), std::set<std::string>{"play1.pl1"});
    }
    umask(oldMask);
}

TEST_F(RowFileTest, EveryValueTheProgramCanMakeIsAccepted) {
    const struct {
        const char* what;
        size_t at;
        int value;
    } cases[] = {
        {"odds that do not sum to 1000", 2, 0},
        {"odds of 1000", 4, 1000},
        {"odd target with tolerance 0", 162, 7},
        {"target 26", 158, 26},
        {"target 0", 160, 0},
        {"tolerance 9", 164, 9},
        {"every match by hand", 170, 0x1FFF},
        {"an empty cell", 172 + 2 * 5, -1},
        {"sign 2", 172 + 2 * 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgram();
        Bytes file = HandMadeFile();
        Set16(file, c.at, c.value);
        WriteFile("play1.pl1", file);
        rows::InitRowsAndSettings(sys);
        ASSERT_TRUE(Call([&] { rows::LoadRowFile(sys); }));
        EXPECT_EQ(sys.RowCount, ROWS);
        EXPECT_EQ(rows::RowFileContent(sys), Bytes(file.begin(), file.begin() + HAND_SIZE));
    }
}

TEST_F(RowFileTest, RowCountsAtTheLimitsLoad) {
    for (int rows : {2, 1008}) {
        SCOPED_TRACE(rows);
        ResetProgram();
        Bytes file(172 + 26 * static_cast<size_t>(rows), 0xFF);  // every cell empty
        std::fill(file.begin(), file.begin() + 172, 0);
        Set16(file, 0, rows);
        WriteFile("play1.pl1", file);
        rows::InitRowsAndSettings(sys);
        ASSERT_TRUE(Call([&] { rows::LoadRowFile(sys); }));
        EXPECT_EQ(sys.RowCount, rows);
        EXPECT_EQ(sys.Cell(rows - 1, 12), rows::SIGN_NONE);
    }
}

// A file that is short or holds values the program cannot work with stops it
// at start with system error 10, takes nothing from it and leaves it alone.
TEST_F(RowFileTest, ShortOrDamagedFileStopsWithSystemError10) {
    constexpr int KEEP = INT_MIN;
    const struct {
        const char* what;
        size_t size;  // the file is cut to this many bytes
        size_t at;    // and a 16-bit value set here
        int value;    // KEEP: nothing set
    } cases[] = {
        {"empty", 0, 0, KEEP},
        {"half a settings block", 100, 0, KEEP},
        {"settings block one byte short", 171, 0, KEEP},
        {"settings block but no rows", 172, 0, KEEP},
        {"last row one byte short", HAND_SIZE - 1, 0, KEEP},
        {"row count 1", HAND_SIZE, 0, 1},
        {"row count 0", HAND_SIZE, 0, 0},
        {"row count -1", HAND_SIZE, 0, -1},
        {"row count 1009", 172 + 26 * 1009, 0, 1009},
        {"row count 32767", HAND_SIZE, 0, 32767},
        {"row count 4 in a 3-row file", HAND_SIZE + 5, 0, 4},
        {"odds -1", HAND_SIZE, 2, -1},
        {"odds 1001", HAND_SIZE, 78, 1001},
        {"target -1", HAND_SIZE, 158, -1},
        {"target 27", HAND_SIZE, 162, 27},
        {"tolerance -1", HAND_SIZE, 164, -1},
        {"tolerance 10", HAND_SIZE, 168, 10},
        {"mask bit 13", HAND_SIZE, 170, 0x2000},
        {"mask bit 15", HAND_SIZE, 170, 0x8001},
        {"cell -2", HAND_SIZE, 172, -2},
        {"cell 3", HAND_SIZE, 172 + 26 * 2 + 24, 3},
        {"full cover in a cell", HAND_SIZE, 172 + 30, rows::SIGN_ALL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgram();
        con::ResetScreen(0x07);
        Bytes file = HandMadeFile();
        file.resize(c.size, 0);
        if (c.value != KEEP) Set16(file, c.at, c.value);
        WriteFile("play1.pl1", file);

        ASSERT_EQ(Run(), 1);
        EXPECT_EQ(Text(30, 14, 19), "Systemfel nummer 10");
        EXPECT_EQ(ReadFile("play1.pl1"), file);
        EXPECT_EQ(Files(), std::set<std::string>{"play1.pl1"});
        // Nothing was taken from the file.
        EXPECT_EQ(sys.RowCount, 2);
        EXPECT_EQ(sys.MatchOdds[0][0], 538);
        EXPECT_EQ(sys.settingsReserved[0], 0);
        EXPECT_EQ(sys.Cell(0, 0), rows::SIGN_NONE);
    }
}

TEST_F(RowFileTest, SomethingElseInTheFilesPlaceStopsTheProgram) {
    const struct {
        const char* what;
        int (*make)();
    } cases[] = {
        {"a directory", [] { return mkdir("play1.pl1", 0755); }},
        {"a pipe with nobody writing", [] { return mkfifo("play1.pl1", 0644); }},
        {"a link to itself, which cannot be opened", [] { return symlink("play1.pl1", "play1.pl1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgram();
        std::filesystem::remove_all("play1.pl1");
        ASSERT_EQ(c.make(), 0);
        ASSERT_EQ(Run(), 1);
        EXPECT_EQ(Text(30, 14, 19), "Systemfel nummer 10");
    }
}

TEST_F(RowFileTest, ReadFailuresStopTheProgram) {
    const struct {
        files::Fault fault;
        size_t after;
        int error;
    } cases[] = {
        {files::FAULT_READ, 0, 10},
        {files::FAULT_READ, 100, 10},
        {files::FAULT_READ, HAND_SIZE - 1, 10},
        {files::FAULT_READ_CLOSE, 0, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        ResetProgram();
        const Bytes file = HandMadeFile();
        WriteFile("play1.pl1", file);
        files::InjectFault(c.fault, c.after);
        ASSERT_EQ(Run(), 1);
        EXPECT_EQ(Text(30, 14, 19), "Systemfel nummer " + std::to_string(c.error));
        EXPECT_EQ(ReadFile("play1.pl1"), file);
    }
}

TEST_F(RowFileTest, QuestionIgnoresEveryKeyButJAndN) {
    rows::InitRowsAndSettings(sys);
    session.DataChanged = 1;
    con::GotoXY(1, 24);
    con::PutText("old status text that must go away");
    Keys({ui::Key::ESC, ui::Key::F1, ui::Key::F2, ui::Key::F4, ui::Key::UP, ui::Key::PGDN, ui::Key::ENTER, 'a', 'y',
          'x', '1', ' '});
    EXPECT_FALSE(Call([&] { rows::AskSaveOnExit(sys, session); }));  // still waiting for J or N
    EXPECT_EQ(Text(1, 24, 24), "Skall data sparas (J/N)?");
    EXPECT_EQ(Text(25, 24, 56), std::string(56, ' '));
    EXPECT_TRUE(Files().empty());
}

TEST_F(RowFileTest, JSavesAndNDoesNot) {
    const struct {
        int key;
        bool saves;
    } cases[] = {{'j', true}, {'J', true}, {'n', false}, {'N', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::filesystem::remove("play1.pl1");
        std::filesystem::remove(rows::ROW_FILE_LOCK_NAME);  // the lock file a save leaves
        StartWithOwnSystem(2);
        session.DataChanged = 1;
        Keys({ui::Key::ESC, 'q', c.key, 'j'});
        ASSERT_TRUE(Call([&] { rows::AskSaveOnExit(sys, session); }));
        EXPECT_EQ(backend.KeysLeft(), 1u);  // the question took no key after the answer
        if (c.saves) {
            EXPECT_EQ(ReadFile("play1.pl1"), rows::RowFileContent(sys));
        } else {
            EXPECT_TRUE(Files().empty());
        }
        EXPECT_EQ(ui::WaitForKey(), ui::CharacterKey('j'));
    }
}

TEST_F(RowFileTest, NoQuestionWithoutAChange) {
    rows::InitRowsAndSettings(sys);
    con::GotoXY(1, 24);
    con::PutText("status");
    ASSERT_TRUE(Call([&] { rows::AskSaveOnExit(sys, session); }));
    EXPECT_EQ(Text(1, 24, 6), "status");
    EXPECT_TRUE(Files().empty());
}

TEST_F(RowFileTest, QuittingAfterResetOfTheRowsAsksNothingAndKeepsTheFile) {
    const Bytes file = HandMadeFile();
    WriteFile("play1.pl1", file);
    Keys({ui::Key::F1, ui::Key::F4, ui::Key::F4, ui::Key::F2});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(session.DataChanged, 0);
    EXPECT_EQ(ReadFile("play1.pl1"), file);
    EXPECT_EQ(Files(), std::set<std::string>{"play1.pl1"});
}

TEST_F(RowFileTest, QuittingAfterAChangeAsksAndJWritesTheSystem) {
    const Bytes file = HandMadeFile();
    WriteFile("play1.pl1", file);
    session.DataChanged = 1;  // as after a generator run
    Keys({ui::Key::F4, ui::Key::F2, ui::Key::ESC, 'J'});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(ReadFile("play1.pl1"), Bytes(file.begin(), file.begin() + HAND_SIZE));
    EXPECT_EQ(Text(27, 14, 26), "Glöm inte att göra backup.");
}

// A save that fails at any step leaves the previous system as it was, leaves
// no temporary file behind and still stops with its system error.
TEST_F(RowFileTest, FailedSaveKeepsThePreviousFile) {
    const struct {
        files::Fault fault;
        size_t after;
        int error;
    } cases[] = {
        {files::FAULT_CREATE, 0, 12},   {files::FAULT_WRITE, 0, 13}, {files::FAULT_WRITE, 100, 13},
        {files::FAULT_WRITE, 1000, 13}, {files::FAULT_SYNC, 0, 14},  {files::FAULT_CLOSE, 0, 14},
        {files::FAULT_RENAME, 0, 14},
    };
    for (bool existed : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.fault) + "/" + std::to_string(c.after) + (existed ? " over a file" : " new"));
            std::filesystem::remove("play1.pl1");
            const Bytes file = HandMadeFile();
            if (existed) WriteFile("play1.pl1", file);
            con::ResetScreen(0x07);
            StartWithOwnSystem(40);
            files::InjectFault(c.fault, c.after);
            EXPECT_EQ(ExitStatusOf([&] { rows::SaveRowFile(sys); }), 1);
            files::InjectFault(files::FAULT_NONE);
            EXPECT_EQ(Text(30, 14, 19), "Systemfel nummer " + std::to_string(c.error));
            if (existed) {
                EXPECT_EQ(ReadFile("play1.pl1"), file);
                EXPECT_EQ(Files(), std::set<std::string>{"play1.pl1"});
            } else {
                EXPECT_TRUE(Files().empty());
            }
        }
    }
}

TEST_F(RowFileTest, SaveKeepsThePermissionsOfTheOldFile) {
    for (mode_t mode : {0600, 0640, 0664, 0604}) {
        SCOPED_TRACE(mode);
        WriteFile("play1.pl1", HandMadeFile());
        ASSERT_EQ(chmod("play1.pl1", mode), 0);
        StartWithOwnSystem(5);
        ASSERT_TRUE(Call([&] { rows::SaveRowFile(sys); }));
        EXPECT_EQ(ModeOf("play1.pl1"), mode);
        EXPECT_EQ(ReadFile("play1.pl1"), rows::RowFileContent(sys));
    }
}

TEST_F(RowFileTest, NewFileFollowsTheUmask) {
    const mode_t old = umask(077);
    StartWithOwnSystem(2);
    const bool saved = Call([&] { rows::SaveRowFile(sys); });
    umask(old);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ModeOf("play1.pl1"), 0600u);
}

TEST_F(RowFileTest, ReadOnlyFileIsNotReplaced) {
    const Bytes file = HandMadeFile();
    WriteFile("play1.pl1", file);
    ASSERT_EQ(chmod("play1.pl1", 0444), 0);
    // The directory itself stays writable, so only the program's own care
    // keeps the file; root may write any file, so the save runs as nobody.
    ASSERT_EQ(chmod(".", 0777), 0);
    StartWithOwnSystem(2);
    const int status = AsNobody([this] {
        return ExitStatusOf([&] { rows::SaveRowFile(sys); }) == 1 && Text(30, 14, 19) == "Systemfel nummer 12" ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "3: no system error 12, 4: could not become nobody";
    EXPECT_EQ(ReadFile("play1.pl1"), file);
    EXPECT_EQ(Files(), std::set<std::string>{"play1.pl1"});
}

ino_t InodeOf(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
    return st.st_ino;
}

TEST_F(RowFileTest, SaveThroughALinkReplacesItsTarget) {
    std::filesystem::create_directory("keep");
    WriteFile("keep/system.pl1", HandMadeFile());
    std::filesystem::create_symlink("keep/system.pl1", "play1.pl1");
    const ino_t before = InodeOf("keep/system.pl1");
    StartWithOwnSystem(4);
    ASSERT_TRUE(Call([&] { rows::SaveRowFile(sys); }));
    EXPECT_TRUE(std::filesystem::is_symlink("play1.pl1"));
    EXPECT_EQ(ReadFile("keep/system.pl1"), rows::RowFileContent(sys));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("keep"), std::filesystem::directory_iterator()), 1);
    // Written through the link by its name, in place: the same file, never
    // one renamed over it from beside it.
    EXPECT_EQ(InodeOf("keep/system.pl1"), before);
}

// Where the save goes: a plain file is replaced by a new one (atomically);
// a link, a file of several hard links and a file in a folder where no new
// file can be made are written where they stand.
TEST_F(RowFileTest, SaveIsAtomicWhereItCanBeAndInPlaceWhereItMustBe) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool inPlace;
    };
    const Case cases[] = {
        {"a plain file", [] {}, false},
        {"one of two hard links", [] { ASSERT_EQ(link("play1.pl1", "copy.pl1"), 0); }, true},
        {"no temporary file can be made", [] { files::InjectFault(files::FAULT_TEMP); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("play1.pl1");
        std::filesystem::remove("copy.pl1");
        WriteFile("play1.pl1", HandMadeFile());
        ASSERT_EQ(chmod("play1.pl1", 0640), 0);
        const ino_t before = InodeOf("play1.pl1");
        c.prepare();
        StartWithOwnSystem(7);
        ASSERT_TRUE(Call([&] { rows::SaveRowFile(sys); }));
        files::InjectFault(files::FAULT_NONE);
        EXPECT_EQ(ReadFile("play1.pl1"), rows::RowFileContent(sys));
        EXPECT_EQ(InodeOf("play1.pl1") == before, c.inPlace);
        EXPECT_EQ(ModeOf("play1.pl1"), 0640u);
        if (std::filesystem::exists("copy.pl1")) {
            EXPECT_EQ(ReadFile("copy.pl1"), rows::RowFileContent(sys));
        }
        std::set<std::string> expected{"play1.pl1"};
        if (std::filesystem::exists("copy.pl1")) expected.insert("copy.pl1");
        EXPECT_EQ(Files(), expected);  // no temporary file left
    }
    // Without a file to write in place, a folder with no room for a new file
    // is a file that cannot be created.
    std::filesystem::remove("play1.pl1");
    std::filesystem::remove("copy.pl1");
    files::InjectFault(files::FAULT_TEMP);
    StartWithOwnSystem(2);
    EXPECT_EQ(ExitStatusOf([&] { rows::SaveRowFile(sys); }), 1);
    EXPECT_EQ(Text(30, 14, 19), "Systemfel nummer 12");
    EXPECT_TRUE(Files().empty());
}

// The real case: a folder the user may not write, a play1.pl1 the user may.
TEST_F(RowFileTest, ReadOnlyFolderWithAWritableFileIsSavedInPlace) {
    WriteFile("play1.pl1", HandMadeFile());
    ASSERT_EQ(chmod("play1.pl1", 0666), 0);
    ASSERT_EQ(chmod(".", 0555), 0);
    StartWithOwnSystem(9);
    const Bytes expected = rows::RowFileContent(sys);
    const int status = AsNobody([this] {
        if (access(".", W_OK) == 0) return 5;
        return ExitStatusOf([&] { rows::SaveRowFile(sys); }) == -1 ? 0 : 3;
    });
    chmod(".", 0700);
    EXPECT_EQ(status, 0) << "3: the save failed, 4: could not become nobody, 5: folder writable";
    EXPECT_EQ(ReadFile("play1.pl1"), expected);
    EXPECT_EQ(Files(), std::set<std::string>{"play1.pl1"});
}

// A folder the user may write but not read: the new file is put in place, and
// that its folder cannot be opened to make the entry lasting is no failure
// (the program would otherwise say the old system was kept when it was not).
TEST_F(RowFileTest, FolderThatCannotBeReadStillTakesTheSave) {
    WriteFile("play1.pl1", HandMadeFile());
    ASSERT_EQ(chmod("play1.pl1", 0666), 0);
    StartWithOwnSystem(9);
    const Bytes expected = rows::RowFileContent(sys);
    ASSERT_EQ(chmod(".", 0333), 0);
    const int status = AsNobody([this] { return ExitStatusOf([&] { rows::SaveRowFile(sys); }) == -1 ? 0 : 3; });
    chmod(".", 0700);
    EXPECT_EQ(status, 0) << "3: the save reported a failure, 4: could not become nobody";
    EXPECT_EQ(ReadFile("play1.pl1"), expected);
    EXPECT_EQ(Files(), std::set<std::string>{"play1.pl1"});
}

// A link whose file is not there yet: the file is made through it, as a
// plain create would.
TEST_F(RowFileTest, LinkToAFileNotYetThereCreatesIt) {
    std::filesystem::create_directory("keep");
    std::filesystem::create_symlink("keep/system.pl1", "play1.pl1");
    StartWithOwnSystem(3);
    ASSERT_TRUE(Call([&] { rows::SaveRowFile(sys); }));
    EXPECT_TRUE(std::filesystem::is_symlink("play1.pl1"));
    EXPECT_EQ(ReadFile("keep/system.pl1"), rows::RowFileContent(sys));
}

// What an in-place save that fails part way leaves: the file cut short where
// the write stopped, which the next start refuses with system error 10
// instead of loading half a system.
TEST_F(RowFileTest, InPlaceSaveThatFailsLeavesAShortFileThatIsRefused) {
    WriteFile("play1.pl1", HandMadeFile());
    ASSERT_EQ(link("play1.pl1", "copy.pl1"), 0);
    StartWithOwnSystem(40);
    files::InjectFault(files::FAULT_WRITE, 300);
    EXPECT_EQ(ExitStatusOf([&] { rows::SaveRowFile(sys); }), 1);
    files::InjectFault(files::FAULT_NONE);
    EXPECT_EQ(Text(30, 14, 19), "Systemfel nummer 13");
    const Bytes left = ReadFile("play1.pl1");
    ASSERT_EQ(left.size(), 300u);
    EXPECT_TRUE(std::equal(left.begin(), left.end(), rows::RowFileContent(sys).begin()));
    EXPECT_EQ(ExitStatusOf([&] { rows::LoadRowFile(sys); }), 1);
    EXPECT_EQ(Text(30, 14, 19), "Systemfel nummer 10");
}

// A program killed in the middle of a save leaves the previous system whole.
TEST_F(RowFileTest, KilledDuringSaveKeepsThePreviousFile) {
    const Bytes file = HandMadeFile();
    WriteFile("play1.pl1", file);
    StartWithOwnSystem(100);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::InjectFault(files::FAULT_KILL, 1000);
        rows::SaveRowFile(sys);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(ReadFile("play1.pl1"), file);
    // The killed save's temporary file is all that is left of it.
    for (const std::string& name : Files()) {
        if (name != "play1.pl1") {
            EXPECT_EQ(name.rfind("play1.pl1.tmp", 0), 0u) << name;
        }
    }
    ASSERT_EQ(Files().size(), 2u);
    // The next writer, holding the lock, removes it, and nothing that only
    // looks alike.
    for (const char* name : {"play1.pl1.tmp", "play1.pl1.tmp12345", "play1.pl1.tmp1234567", "play1.pl1.tmp12345-"})
        WriteFile(name, Bytes{1});
    std::filesystem::create_directory("play1.pl1.tmpQwErTy");
    rows::InitRowsAndSettings(sys);
    ASSERT_EQ(rows::ReadRowFile(sys), rows::ROW_FILE_LOADED);
    ASSERT_EQ(rows::SaveRowFileChecked(sys), rows::SAVE_DONE);
    EXPECT_EQ(Files(), (std::set<std::string>{"play1.pl1", "play1.pl1.lock", "play1.pl1.tmp", "play1.pl1.tmp12345",
                                              "play1.pl1.tmp1234567", "play1.pl1.tmp12345-", "play1.pl1.tmpQwErTy"}));
}

// Every signal whose default action ends the process waits for the save.
TEST_F(RowFileTest, ShutdownDuringSaveWaitsForTheSaveToEnd) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                          SIGPIPE, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(sig);
        WriteFile("play1.pl1", HandMadeFile());
        StartWithOwnSystem(100);
        const Bytes expected = rows::RowFileContent(sys);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit noCore{0, 0};  // QUIT and XCPU would leave a core file
            setrlimit(RLIMIT_CORE, &noCore);
            signal(sig, SIG_DFL);
            files::InjectFault(files::FAULT_SIGNAL, 1000, sig);  // the signal half way
            rows::SaveRowFile(sys);
            _exit(0);  // not reached: the held signal ends the process here
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(ReadFile("play1.pl1"), expected);
        EXPECT_EQ(Files(), std::set<std::string>{"play1.pl1"});
    }
}

}  // namespace

// ---- keeping the system when another program writes play1.pl1, or when the
// program is ended before the user could save ----

class SafekeepingTest : public RowFileTest {
public:
    void SetUp() override {
        RowFileTest::SetUp();
        std::filesystem::create_directory(Dir() / "home");
        home_.Set((Dir() / "home").string());
    }
    // Started on play1.pl1 as given (none when empty), then one cell changed.
    void StartAndChange(const Bytes& file) {
        ResetProgram();
        con::ResetScreen(0x07);
        if (!file.empty()) WriteFile("play1.pl1", file);
        ASSERT_EQ(Run(), WAITING);
        sys.Cell(0, 0) = sys.Cell(0, 0) == rows::SIGN_2 ? rows::SIGN_1 : rows::SIGN_2;
        session.DataChanged = 1;
    }
    // Another whole system the program loads: one sign differs.
    static Bytes OtherUsable() {
        Bytes b = HandMadeFile();
        b.resize(HAND_SIZE);
        b[rows::SETTINGS_BLOCK_SIZE + 2] = 2;  // row 1, match 2: 2 instead of 1
        return b;
    }
    static Bytes Other() {
        Bytes b = HandMadeFile();
        b[rows::SETTINGS_BLOCK_SIZE] ^= 3;  // another sign in row 1: same size
        return b;
    }

protected:
    EnvVar home_{"HOME"};
};

TEST_F(SafekeepingTest, FileWrittenByAnotherProgramIsNotOverwrittenUnasked) {
    const struct Case {
        const char* what;
        bool hadFile;
        std::function<void()> change;
    } cases[] = {
        {"rewritten in place, same size and time", true,
         [] {
             struct stat before {};
             ASSERT_EQ(stat("play1.pl1", &before), 0);
             WriteFile("play1.pl1", Other());
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, "play1.pl1", times, 0), 0);
         }},
        {"replaced by a rename, same bytes", true,
         [] {
             WriteFile("new.pl1", HandMadeFile());
             ASSERT_EQ(rename("new.pl1", "play1.pl1"), 0);
         }},
        {"made where there was none", false, [] { WriteFile("play1.pl1", Other()); }},
    };
    for (const Case& c : cases) {
        for (const int answer : {'n', 'j'}) {
            SCOPED_TRACE(std::string(c.what) + ", " + static_cast<char>(answer));
            std::filesystem::remove("play1.pl1");
            std::filesystem::remove("play1.sav");
            StartAndChange(c.hadFile ? HandMadeFile() : Bytes());
            c.change();
            const Bytes other = ReadFile("play1.pl1");
            Keys({'j', answer, ' '});
            ASSERT_TRUE(Call([&] { rows::AskSaveOnExit(sys, session); }));
            if (answer == 'n') {
                EXPECT_EQ(ReadFile("play1.pl1"), other);
                EXPECT_EQ(ReadFile("play1.sav"), rows::RowFileContent(sys));
            } else {
                EXPECT_EQ(ReadFile("play1.pl1"), rows::RowFileContent(sys));
                EXPECT_FALSE(std::filesystem::exists("play1.sav"));
                EXPECT_EQ(backend.KeysLeft(), 1u);
            }
        }
    }
}

TEST_F(SafekeepingTest, QuestionTellsAndNSaysWhereTheSystemWent) {
    StartAndChange(HandMadeFile());
    WriteFile("play1.pl1", Other());
    Keys({'j'});
    ASSERT_FALSE(Call([&] { rows::AskSaveOnExit(sys, session); }));
    EXPECT_EQ(Line(24), "play1.pl1 har ändrats av ett annat program. Skriva över den (J/N)?" + std::string(14, ' '));
    Keys({'j', 'n'});
    ASSERT_FALSE(Call([&] { rows::AskSaveOnExit(sys, session); }));
    EXPECT_EQ(Text(1, 24, 52), "Systemet sparades i play1.sav. Tryck på en tangent..");
}

TEST_F(SafekeepingTest, OwnSaveOrARemovedFileAsksNothingMore) {
    StartAndChange(HandMadeFile());
    Keys({'j'});
    ASSERT_TRUE(Call([&] { rows::AskSaveOnExit(sys, session); }));  // the file is as read: saved at once
    EXPECT_EQ(ReadFile("play1.pl1"), rows::RowFileContent(sys));
    StartAndChange(HandMadeFile());
    std::filesystem::remove("play1.pl1");
    Keys({'j'});
    ASSERT_TRUE(Call([&] { rows::AskSaveOnExit(sys, session); }));  // nothing there to overwrite
    EXPECT_EQ(ReadFile("play1.pl1"), rows::RowFileContent(sys));
    EXPECT_FALSE(std::filesystem::exists("play1.sav"));
}

TEST_F(SafekeepingTest, SystemErrorKeepsUnsavedRowsAndTheBoxSaysWhere) {
    const auto home = Dir() / "home";
    // Where the temporary file would go stands a folder: nothing can be
    // written there.
    const std::string temp = "play1.sav.tmp" + std::to_string(getpid());
    // Every temporary name the write tries, taken by a folder.
    const auto takeTemps = [&temp](const std::string& folder) {
        std::filesystem::create_directory(folder + temp);
        for (int n = 1; n <= 9; ++n) std::filesystem::create_directory(folder + temp + "-" + std::to_string(n));
    };
    const struct Case {
        const char* what;
        bool changed;
        std::function<void()> prepare;
        const char* where;  // the recovery file, empty: none
        const char* told;   // on line 15 of the box
    } cases[] = {
        {"here", true, [] {}, "play1.sav", "Sparat i play1.sav"},
        {"here, its first temporary name taken", true, [&temp] { std::filesystem::create_directory(temp); },
         "play1.sav", "Sparat i play1.sav"},
        {"nothing can be written here", true, [&takeTemps] { takeTemps(""); }, "home/play1.sav",
         "Sparat i ~/play1.sav"},
        {"nowhere", true,
         [&home, &takeTemps] {
             takeTemps("");
             takeTemps(home.string() + "/");
         },
         "", "Kunde inte sparas!"},
        {"nothing changed", false, [] {}, "", "                  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : Files())
            if (name.rfind("play1.sav", 0) == 0) std::filesystem::remove_all(name);
        for (const auto& e : std::filesystem::directory_iterator(home)) std::filesystem::remove_all(e.path());
        c.prepare();
        StartAndChange(HandMadeFile());
        if (!c.changed) {
            rows::LoadRowFile(sys);
            session.DataChanged = 0;
        }
        const Bytes system = rows::RowFileContent(sys);
        EXPECT_EQ(ExitStatusOf([] { ui::SystemError(ui::SystemFault::ROW_FILE_NOT_WRITTEN); }), 1);
        EXPECT_EQ(Text(30, 14, 19), "Systemfel nummer 13");
        EXPECT_EQ(Text(30, 15, 18 + (c.told[9] == '~' ? 2 : 0)), c.told);
        if (c.where[0] != '\0') {
            EXPECT_EQ(ReadFile(c.where), system);
        } else {
            EXPECT_FALSE(std::filesystem::is_regular_file("play1.sav"));
            EXPECT_FALSE(std::filesystem::is_regular_file(home / "play1.sav"));
        }
        EXPECT_EQ(ReadFile("play1.pl1"), HandMadeFile());
        // No temporary file left: only the folders that took the names.
        for (const auto& name : Files()) {
            if (name.find("tmp") != std::string::npos) {
                EXPECT_TRUE(std::filesystem::is_directory(name)) << name;
            }
        }
        for (const auto& e : std::filesystem::directory_iterator(home)) {
            if (e.path().filename().string().find("tmp") != std::string::npos) {
                EXPECT_TRUE(std::filesystem::is_directory(e.path())) << e.path();
            }
        }
    }
}

// What the program says on standard error names what really kept the
// recovery file out of a folder: every temporary name taken (an earlier
// process of the same number, killed while it wrote, leaves the first),
// every recovery file name taken, or the system's reason.
TEST_F(SafekeepingTest, TheWordsSayWhyTheRecoveryFileIsNotHere) {
    const std::string here = std::filesystem::current_path().string();
    const std::string home = (Dir() / "home").string();
    const std::string temp = "play1.sav.tmp" + std::to_string(getpid());
    const auto takeTemps = [&temp](const std::string& folder) {
        std::filesystem::create_directory(folder + temp);
        for (int n = 1; n <= 9; ++n) std::filesystem::create_directory(folder + temp + "-" + std::to_string(n));
    };
    const auto takeNames = [](const std::string& folder) {
        WriteFile(folder + "play1.sav", Bytes{1});
        for (int n = 2; n <= 999; ++n) WriteFile(folder + "play1-" + std::to_string(n) + ".sav", Bytes{1});
    };
    const std::string tempsTaken = "the temporary names " + temp + " and " + temp + "-1 .. -9 in ";
    const std::string namesTaken = "play1.sav and play1-2.sav .. play1-999.sav in ";
    const std::string notSaved = "radlot: the system had changes that were not saved";
    const struct Case {
        const char* what;
        std::function<void()> take;
        std::string message;
    } cases[] = {
        {"every temporary name here taken", [&] { takeTemps(""); },
         notSaved + "; " + tempsTaken + here + " are all taken, so it was kept in " + home + "/play1.sav (copy it to " +
             here + " to be offered it there)\n"},
        {"every recovery file name here taken", [&] { takeNames(""); },
         notSaved + "; " + namesTaken + here + " are all taken, so it was kept in " + home + "/play1.sav (copy it to " +
             here + " to be offered it there)\n"},
        {"nowhere",
         [&] {
             takeTemps("");
             takeNames(home + "/");
         },
         notSaved + ", and they are lost: " + tempsTaken + here + " are all taken; " + namesTaken + home +
             " are all taken\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : Files())
            if (name.rfind("play1", 0) == 0 && name != "play1.pl1") std::filesystem::remove_all(name);
        for (const auto& e : std::filesystem::directory_iterator(home)) std::filesystem::remove_all(e.path());
        StartAndChange(HandMadeFile());
        c.take();
        const con::LastWords words = rows::KeepUnsavedSystem();
        ASSERT_NE(words.message, nullptr);
        EXPECT_EQ(std::string(words.message), c.message);
    }
}

// At start, the temporary files of recovery writes killed part way are
// removed, here and at home: those of a process number that is not alive,
// that runs another program, or that is this process's own (it has written
// none yet); never one another run of the program may be writing.
TEST_F(SafekeepingTest, RecoveryTempsOfRunsThatAreGoneAreRemovedAtStart) {
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const pid_t other = fork();  // another program: sleep
    ASSERT_GE(other, 0);
    if (other == 0) {
        execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    const pid_t alike = fork();  // another run of this program
    ASSERT_GE(alike, 0);
    if (alike == 0) {
        for (;;) pause();
    }
    // The other program's name is its own once it has started.
    for (int i = 0; i < 200; ++i) {
        std::ifstream comm("/proc/" + std::to_string(other) + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name == "sleep") break;
        usleep(10000);
    }
    const auto tmp = [](pid_t pid, const char* more = "") { return "play1.sav.tmp" + std::to_string(pid) + more; };
    const std::set<std::string> removed = {tmp(gone), tmp(gone, "-3"), tmp(other), tmp(getpid())};
    const std::set<std::string> kept = {tmp(alike), tmp(alike, "-1"), "play1.sav.tmp", "play1.sav.tmpx1",
                                        tmp(gone, "-x")};
    for (const auto& name : removed) {
        WriteFile(name, Bytes{1});
        WriteFile("home/" + name, Bytes{1});
    }
    for (const auto& name : kept) WriteFile(name, Bytes{1});
    StartAndChange(HandMadeFile());
    kill(other, SIGKILL);
    kill(alike, SIGKILL);
    waitpid(other, nullptr, 0);
    waitpid(alike, nullptr, 0);
    std::set<std::string> left;
    for (const auto& name : Files())
        if (name.rfind("play1.sav", 0) == 0) left.insert(name);
    EXPECT_EQ(left, kept);
    EXPECT_TRUE(std::filesystem::is_empty(Dir() / "home"));
}

// A save that can take no turn at all (the lock file another user's, which
// this user may not open) writes nothing, says so, and keeps the system in
// the recovery file, as for a lock held too long.
TEST_F(SafekeepingTest, SaveWithNoTurnToBeHadKeepsTheSystemInTheRecoveryFile) {
    if (geteuid() != 0) GTEST_SKIP() << "saves as another user, which needs root";
    StartAndChange(HandMadeFile());
    WriteFile("play1.pl1.lock", Bytes());
    ASSERT_EQ(chmod("play1.pl1.lock", 0600), 0);
    ASSERT_EQ(chmod("play1.pl1", 0666), 0);
    ASSERT_EQ(chmod(".", 0777), 0);
    const int status = AsNobody([this] {
        std::vector<std::string> told;
        backend.onWait = [&told] { told.push_back(Text(1, 24, 77)); };
        Keys({'j', ' ', ' '});
        if (!Call([&] { rows::AskSaveOnExit(sys, session); }) || told.size() != 3) return 3;
        if (told[1] != "play1.pl1.lock kan inte låsas; play1.pl1 skrivs inte. Tryck på en tangent..  ") return 5;
        return told[2].rfind("Systemet sparades i play1.sav.", 0) == 0 ? 0 : 6;
    });
    chmod(".", 0700);
    EXPECT_EQ(status, 0) << "3: no three waits, 4: could not become nobody, 5/6: other words";
    EXPECT_EQ(ReadFile("play1.pl1"), HandMadeFile());
    EXPECT_EQ(ReadFile("play1.sav"), rows::RowFileContent(sys));
}

TEST_F(SafekeepingTest, RecoveryFileIsOfferedAtStart) {
    const Bytes kept = [] {
        Bytes b = HandMadeFile();
        b.resize(HAND_SIZE);
        b[rows::SETTINGS_BLOCK_SIZE + 2] ^= 1;  // row 1, match 2: 1 instead of X
        return b;
    }();
    const struct Case {
        const char* what;
        const char* old;  // play1.pl1 before, as text; null: none
        bool oldTaken;    // play1.old there already
        int answer;
        const char* keptAs;  // where the previous play1.pl1 goes; null: stays
    } cases[] = {
        {"N leaves everything", "x", false, 'n', nullptr},
        {"J with no play1.pl1", nullptr, false, 'j', nullptr},
        {"J with a play1.pl1 that cannot be read", "x", false, 'j', "play1.old"},
        {"J with play1.old taken", "x", true, 'j', "play1.old2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : Files()) std::filesystem::remove_all(name);
        WriteFile("play1.sav", kept);
        if (c.old != nullptr) WriteFile("play1.pl1", Bytes(c.old, c.old + 1));
        if (c.oldTaken) WriteFile("play1.old", Bytes{'o'});
        ResetProgram();
        con::ResetScreen(0x07);
        Keys({c.answer, ' '});
        const int status = Run();
        if (c.answer == 'n') {
            EXPECT_EQ(status, 1);  // the unreadable play1.pl1 is loaded as before
            EXPECT_EQ(ReadFile("play1.sav"), kept);
            continue;
        }
        ASSERT_EQ(status, WAITING);
        EXPECT_EQ(ReadFile("play1.pl1"), kept);
        EXPECT_FALSE(std::filesystem::exists("play1.sav"));
        EXPECT_EQ(rows::RowFileContent(sys), kept);
        EXPECT_EQ(session.DataChanged, 0);
        if (c.keptAs != nullptr) {
            EXPECT_EQ(ReadFile(c.keptAs), Bytes{'x'});
        }
        if (c.oldTaken) {
            EXPECT_EQ(ReadFile("play1.old"), Bytes{'o'});
        }
    }
}

TEST_F(SafekeepingTest, RecoveryFileThatCannotBeReadIsSaidAndLeft) {
    WriteFile("play1.sav", Bytes{1, 2, 3});
    WriteFile("play1.pl1", HandMadeFile());
    Keys({' '});
    ASSERT_EQ(Run(), WAITING);
    EXPECT_EQ(ReadFile("play1.sav"), (Bytes{1, 2, 3}));
    EXPECT_EQ(sys.RowCount, ROWS);  // play1.pl1 loaded as always
    ResetProgram();
    WriteFile("play1.pl1", HandMadeFile());
    ASSERT_EQ(Run(), WAITING);
    EXPECT_EQ(Text(1, 24, 41), "play1.sav kan inte läsas och används inte");
}

// A recovery file already there (kept for later, or left by another run) is
// never replaced: the next one takes the first free name. At the next start
// they are offered one at a time, the newest first, each with its time.
TEST_F(SafekeepingTest, RecoveryFilesAreNeverReplacedAndAreOfferedNewestFirst) {
    EnvVar tz("TZ");
    tz.Set("UTC");
    tzset();
    WriteFile("play1.sav", HandMadeFile());  // kept by the user for later
    std::vector<Bytes> kept;
    for (const char* name : {"play1-2.sav", "play1-3.sav"}) {
        SCOPED_TRACE(name);
        StartAndChange(HandMadeFile());
        sys.Cell(1, static_cast<int>(kept.size())) = rows::SIGN_X;
        kept.push_back(rows::RowFileContent(sys));
        EXPECT_EQ(ExitStatusOf([] { ui::SystemError(ui::SystemFault::ROW_FILE_NOT_WRITTEN); }), 1);
        EXPECT_EQ(Text(30, 15, 20), std::string("Sparat i ") + name);
        EXPECT_EQ(ReadFile(name), kept.back());
        EXPECT_EQ(ReadFile("play1.sav"), HandMadeFile());
    }
    // Written at other times than their numbers say: the time decides.
    const auto setTime = [](const char* name, time_t when) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, name, times, AT_SYMLINK_NOFOLLOW), 0);
    };
    setTime("play1.sav", 1797149100);    // 2026-12-13 08:05
    setTime("play1-2.sav", 1797363600);  // 2026-12-15 19:40
    setTime("play1-3.sav", 1797283800);  // 2026-12-14 21:30
    ResetProgram();
    con::ResetScreen(0x07);
    std::vector<std::string> asked;
    backend.onWait = [&asked] { asked.push_back(Text(1, 24, 75)); };
    Keys({'n', 'n', 'j'});
    ASSERT_EQ(Run(), WAITING);
    backend.onWait = nullptr;
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0], "Ett osparat system från 2026-12-15 19:40 finns i play1-2.sav. Ta det (J/N)?");
    EXPECT_EQ(asked[1], "Ett osparat system från 2026-12-14 21:30 finns i play1-3.sav. Ta det (J/N)?");
    EXPECT_EQ(asked[2], "Ett osparat system från 2026-12-13 08:05 finns i play1.sav. Ta det (J/N)?  ");
    EXPECT_EQ(Text(1, 24, 67), "Systemet i play1.sav är nu play1.pl1; det förra ligger i play1.old.");
    EXPECT_EQ(ReadFile("play1.pl1"), HandMadeFile());
    const Bytes hand = HandMadeFile();
    EXPECT_EQ(rows::RowFileContent(sys), Bytes(hand.begin(), hand.begin() + HAND_SIZE));
    EXPECT_EQ(ReadFile("play1-2.sav"), kept[0]);  // the others stay for the next start
    EXPECT_EQ(ReadFile("play1-3.sav"), kept[1]);
    tz.Unset();
    tzset();
}

// A link, or anything else that is not a regular file, in a recovery file's
// place is named and never taken, and never written through.
TEST_F(SafekeepingTest, RecoveryFileThatIsALinkIsNamedAndNeverTaken) {
    std::filesystem::create_directory("outside");
    WriteFile("outside/victim.pl1", HandMadeFile());
    std::filesystem::create_symlink("outside/victim.pl1", "play1.sav");
    std::filesystem::create_symlink("outside/new.pl1", "play1-2.sav");  // dangling
    WriteFile("play1.pl1", OtherUsable());
    std::vector<std::string> told;
    backend.onWait = [&told] { told.push_back(Text(1, 24, 48)); };
    Keys({' ', ' '});
    ASSERT_EQ(Run(), WAITING);
    backend.onWait = nullptr;
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], "play1.sav är ingen vanlig fil och används inte. ");
    EXPECT_EQ(told[1], "play1-2.sav är ingen vanlig fil och används inte");
    EXPECT_EQ(rows::RowFileContent(sys), OtherUsable());  // play1.pl1 loaded as always
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("play1.pl1")));
    EXPECT_EQ(ReadFile("outside/victim.pl1"), HandMadeFile());

    // Ended with changes: the recovery goes to a free name, not through a link.
    sys.Cell(0, 0) = sys.Cell(0, 0) == rows::SIGN_2 ? rows::SIGN_1 : rows::SIGN_2;
    session.DataChanged = 1;
    EXPECT_EQ(ExitStatusOf([] { ui::SystemError(ui::SystemFault::ROW_FILE_NOT_WRITTEN); }), 1);
    EXPECT_EQ(ReadFile("play1-3.sav"), rows::RowFileContent(sys));
    EXPECT_FALSE(std::filesystem::exists("outside/new.pl1"));
    EXPECT_EQ(ReadFile("outside/victim.pl1"), HandMadeFile());
}

// When every old name is taken, play1.pl1 stays, the recovery file stays, and
// the user is told; no play1.old is ever written over.
TEST_F(SafekeepingTest, NoFreeOldNameKeepsEveryFile) {
    WriteFile("play1.sav", HandMadeFile());
    WriteFile("play1.pl1", OtherUsable());
    WriteFile("play1.old", Bytes{'o'});
    for (int n = 2; n <= 999; ++n) WriteFile("play1.old" + std::to_string(n), Bytes{static_cast<uint8_t>(n)});
    Keys({'j'});
    ASSERT_EQ(Run(), WAITING);
    EXPECT_EQ(Text(1, 24, 76), "play1.old..play1.old999 finns redan; allt ligger kvar. Tryck på en tangent..");
    Keys({' '});
    ResetProgram();
    con::ResetScreen(0x07);
    Keys({'j', ' '});
    ASSERT_EQ(Run(), WAITING);
    EXPECT_EQ(rows::RowFileContent(sys), OtherUsable());
    EXPECT_EQ(ReadFile("play1.pl1"), OtherUsable());
    EXPECT_EQ(ReadFile("play1.sav"), HandMadeFile());
    EXPECT_EQ(ReadFile("play1.old999"), Bytes{static_cast<uint8_t>(999 & 0xFF)});
    EXPECT_EQ(ReadFile("play1.old"), Bytes{'o'});
}

// J at the offer shows the recovered rows at once, with what became of the
// files on the status line; the first key brings the summaries and acts.
TEST_F(SafekeepingTest, RecoveredRowsAreDrawnAtOnce) {
    WriteFile("play1.sav", HandMadeFile());
    Keys({'j'});
    ASSERT_EQ(Run(), WAITING);
    EXPECT_EQ(Line(24), "Systemet i play1.sav är nu play1.pl1." + std::string(43, ' '));
    // Each sign in its place in its row's frame, every row of the page.
    for (int r = 0; r < ROWS; ++r) {
        for (int m = 0; m < 13; ++m) {
            const rows::Sign sign = HandCell(r, m);
            std::string cell = "   ";
            if (sign != rows::SIGN_NONE) cell[static_cast<size_t>(sign)] = "1X2"[sign];
            EXPECT_EQ(Text(rows::FrameColumn(r) + 1, rows::MatchLine(m), 3), cell) << r << ", " << m;
        }
    }
    Keys({ui::Key::DOWN});
    ASSERT_EQ(Run(), WAITING);
    EXPECT_EQ(Text(1, 24, 6), "'1' = ");
}

// Another writer holding play1.pl1's lock for the whole wait: the save says
// so and keeps the system in the recovery file instead.
TEST_F(SafekeepingTest, SaveThatFindsTheFileLockedKeepsTheSystemInTheRecoveryFile) {
    StartAndChange(HandMadeFile());
    const files::WriteLock other(rows::ROW_FILE_LOCK_NAME, 0);
    ASSERT_TRUE(other.Held());
    std::vector<std::string> told;
    backend.onWait = [&told] { told.push_back(Text(1, 24, 65)); };
    Keys({'j', ' ', ' '});
    ASSERT_TRUE(Call([&] { rows::AskSaveOnExit(sys, session); }));
    backend.onWait = nullptr;
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[1], "play1.pl1 är upptagen av ett annat program. Tryck på en tangent..");
    EXPECT_EQ(told[2], "Systemet sparades i play1.sav. Tryck på en tangent.." + std::string(13, ' '));
    EXPECT_EQ(ReadFile("play1.pl1"), HandMadeFile());
    EXPECT_EQ(ReadFile("play1.sav"), rows::RowFileContent(sys));
}

TEST_F(SafekeepingTest, ReplacedFileKeepsOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a file another user's";
    WriteFile("play1.pl1", HandMadeFile());
    ASSERT_EQ(chown("play1.pl1", 65534, 65534), 0);
    ASSERT_EQ(chmod("play1.pl1", 0640), 0);
    StartAndChange(Bytes());
    ASSERT_EQ(rows::WriteRowFile(sys), files::DONE);
    struct stat st {};
    ASSERT_EQ(stat("play1.pl1", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile("play1.pl1"), rows::RowFileContent(sys));
}

// The commands' check between their read and their write.
TEST_F(SafekeepingTest, ChangeSinceTheReadIsSeen) {
    WriteFile("play1.pl1", HandMadeFile());
    rows::InitRowsAndSettings(sys);
    ASSERT_EQ(rows::ReadRowFile(sys), rows::ROW_FILE_LOADED);
    EXPECT_FALSE(rows::RowFileChangedElsewhere());
    WriteFile("play1.pl1", Other());
    EXPECT_TRUE(rows::RowFileChangedElsewhere());
    ASSERT_EQ(rows::WriteRowFile(sys), files::DONE);  // the command's own write is known
    EXPECT_FALSE(rows::RowFileChangedElsewhere());
    std::filesystem::remove("play1.pl1");
    rows::InitRowsAndSettings(sys);
    ASSERT_EQ(rows::ReadRowFile(sys), rows::ROW_FILE_ABSENT);
    WriteFile("play1.pl1", HandMadeFile());
    EXPECT_TRUE(rows::RowFileChangedElsewhere());  // made meanwhile
}

// Where the folder is a copy of a shared storage (the browser's tabs), the
// check brings play1.pl1 up to date first: a write that reaches the copy only
// then is seen.
TEST_F(SafekeepingTest, ChangeInTheSharedStorageIsSeen) {
    WriteFile("play1.pl1", HandMadeFile());
    rows::InitRowsAndSettings(sys);
    ASSERT_EQ(rows::ReadRowFile(sys), rows::ROW_FILE_LOADED);
    static std::string Refreshed;
    files::SetRefreshHook([](const char* name) {
        Refreshed = name;
        WriteFile(name, Other());
    });
    const bool changed = rows::RowFileChangedElsewhere();
    files::SetRefreshHook(nullptr);
    EXPECT_EQ(Refreshed, "play1.pl1");
    EXPECT_TRUE(changed);
}
