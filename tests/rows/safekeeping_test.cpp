// Keeping the system safe: a play1.pl1 written by another program is not
// overwritten unasked, and rows that could not be saved go to a recovery file
// that the next start offers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "rows/grid.h"
#include "rows/rowfile.h"
#include "rows/rowsystem.h"
#include "rows/safekeeping.h"
#include "tests/harness.h"
#include "tests/rowfiletest.h"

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
