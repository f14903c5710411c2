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
#include "tests/rowfiletest.h"

namespace {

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
