// Signals that would end the program (on Windows the console's ending
// events): each keeps the last words whole, gives the terminal back and then
// ends the process by itself; a file-size limit only makes a write fail. The
// POSIX cases run in a child process, which the signal really ends.
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/heldterminal.h"
#else
#include <windows.h>
#endif

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/signals.h"
#include "rows/rowfile.h"
#include "rows/rowsystem.h"
#include "tests/harness.h"

namespace {

// ---- on every system ----

int Restored = 0;
void CountRestore() { ++Restored; }

TEST(Signals, TheHeldTerminalIsGivenBackOnceAndNotAfterItWasReleased) {
    Restored = 0;
    con::HoldTerminal(CountRestore);
    EXPECT_TRUE(con::RestoreHeldTerminal());
    EXPECT_FALSE(con::RestoreHeldTerminal());  // once, whoever comes first
    EXPECT_EQ(Restored, 1);
    con::HoldTerminal(CountRestore);
    con::ReleaseTerminal();  // given back the normal way
    EXPECT_FALSE(con::RestoreHeldTerminal());
    EXPECT_EQ(Restored, 1);
}

int HookRuns = 0;
con::LastWords CountedWords() {
    ++HookRuns;
    return con::LastWords{"kept\n", "Sparat"};
}

TEST(LastWords, TheHookRunsOnceAndItsWordsAreAnsweredAgain) {
    HookRuns = 0;
    con::SetLastWordsHook(CountedWords);
    for (int i = 0; i < 2; ++i) {
        const con::LastWords words = con::KeepBeforeEnd();
        ASSERT_NE(words.message, nullptr);
        EXPECT_STREQ(words.message, "kept\n");
        EXPECT_STREQ(words.screenText, "Sparat");
    }
    EXPECT_EQ(HookRuns, 1);
    con::SetLastWordsHook(nullptr);  // a new hook starts afresh
    EXPECT_EQ(con::KeepBeforeEnd().message, nullptr);
}

#ifdef _WIN32

// The console's ending event comes on a thread of its own and takes the hold
// before it acts. Here it comes while the last words are being kept on the
// main thread (the recovery file half written): it must wait for them, and
// then find them whole.
std::atomic<bool> WordsKept{false};
std::atomic<bool> EventWaited{false};
std::atomic<bool> EventFoundWords{false};
std::thread EventThread;

con::LastWords SlowLastWords() {
    EventThread = std::thread([] {
        const con::SignalsHeldBack held;  // as the event's handler does first
        EventWaited.store(WordsKept.load());
        const con::LastWords words = con::KeepBeforeEnd();
        EventFoundWords.store(words.message != nullptr && std::strcmp(words.message, "kept\n") == 0);
    });
    Sleep(300);
    WordsKept.store(true);
    return con::LastWords{"kept\n", nullptr};
}

TEST(LastWords, AnEndingFromOutsideWaitsForTheWordsAndFindsThem) {
    con::SetLastWordsHook(SlowLastWords);
    const con::LastWords words = con::KeepBeforeEnd();
    EventThread.join();
    con::SetLastWordsHook(nullptr);
    ASSERT_NE(words.message, nullptr);
    EXPECT_TRUE(EventWaited.load()) << "the event acted while the last words were being kept";
    EXPECT_TRUE(EventFoundWords.load()) << "the event found no last words";
}

#else

constexpr char RESET[] = "\x1b[?1049l\x1b[?25h";

struct Outcome {
    int status;          // as waitpid gives it
    std::string output;  // what the child wrote to the terminal's stand-in
};

// Runs body in a child whose "terminal" is a pipe, held with RESET.
template <typename F>
Outcome InChild(F&& body) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, ""};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    Outcome out{-1, ""};
    char buf[256];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(child, &out.status, 0);
    return out;
}

void HoldPipe(int fd) { con::HoldTerminal(fd, termios{}, RESET, sizeof RESET - 1); }

// A signal from outside while the last words are being kept (the recovery
// file half written) waits for them: the hook runs to its end, and the
// signal then finds the words whole, tells them and ends the process.
int HookFd = -1;
con::LastWords WordsInterrupted() {
    const char begun[] = "begun ";
    const char whole[] = "whole ";
    if (write(HookFd, begun, sizeof begun - 1) < 0) _exit(9);
    kill(getpid(), SIGTERM);
    if (write(HookFd, whole, sizeof whole - 1) < 0) _exit(9);
    return con::LastWords{"kept\n", nullptr};
}

TEST(LastWords, AnEndingFromOutsideWaitsForTheWordsAndFindsThem) {
    const Outcome out = InChild([](int fd) {
        dup2(fd, 2);  // the words go to standard error
        HookFd = fd;
        con::InstallSignalHandlers();
        HoldPipe(fd);
        con::SetLastWordsHook(WordsInterrupted);
        con::KeepBeforeEnd();
        _exit(3);  // the signal did not end the process
    });
    ASSERT_TRUE(WIFSIGNALED(out.status)) << "exit status " << WEXITSTATUS(out.status);
    EXPECT_EQ(WTERMSIG(out.status), SIGTERM);
    EXPECT_EQ(out.output, std::string("begun whole ") + RESET + "kept\n");
}

// Held back while one hold lives, however deep: the signal acts when the
// outermost ends.
TEST(Signals, HeldBackUntilTheOutermostHoldEnds) {
    const Outcome out = InChild([](int fd) {
        con::InstallSignalHandlers();
        HoldPipe(fd);
        {
            const con::SignalsHeldBack outer;
            {
                const con::SignalsHeldBack inner;
                raise(SIGTERM);
            }
            if (write(fd, "held ", 5) != 5) _exit(4);
        }
        _exit(3);
    });
    ASSERT_TRUE(WIFSIGNALED(out.status)) << "exit status " << WEXITSTATUS(out.status);
    EXPECT_EQ(WTERMSIG(out.status), SIGTERM);
    EXPECT_EQ(out.output, std::string("held ") + RESET);
}

TEST(Signals, EveryEndingSignalGivesTheTerminalBackAndEndsByItself) {
    std::vector<int> signals = {SIGTERM,   SIGHUP,  SIGINT,   SIGQUIT,      SIGUSR1, SIGUSR2, SIGALRM,
                                SIGVTALRM, SIGPROF, SIGXCPU,  SIGPIPE,      SIGABRT, SIGTRAP, SIGSYS,
                                SIGIO,     SIGPWR,  SIGRTMIN, SIGRTMIN + 3, SIGRTMAX};
    for (const int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        const Outcome out = InChild([sig](int fd) {
            con::InstallSignalHandlers();
            HoldPipe(fd);
            raise(sig);
            _exit(3);  // the signal did not end the process
        });
        ASSERT_TRUE(WIFSIGNALED(out.status)) << "exit status " << WEXITSTATUS(out.status);
        EXPECT_EQ(WTERMSIG(out.status), sig);
        EXPECT_EQ(out.output, RESET);
    }
}

TEST(Signals, TerminalGivenBackBeforeLeavesTheSignalNothingToDo) {
    const Outcome released = InChild([](int fd) {
        con::InstallSignalHandlers();
        HoldPipe(fd);
        con::ReleaseTerminal();
        raise(SIGUSR1);
    });
    ASSERT_TRUE(WIFSIGNALED(released.status));
    EXPECT_EQ(WTERMSIG(released.status), SIGUSR1);
    EXPECT_EQ(released.output, "");

    // Given back once only, whoever comes first.
    const Outcome twice = InChild([](int fd) {
        con::InstallSignalHandlers();
        HoldPipe(fd);
        if (!con::RestoreHeldTerminal()) _exit(4);
        raise(SIGTERM);
    });
    ASSERT_TRUE(WIFSIGNALED(twice.status));
    EXPECT_EQ(twice.output, RESET);

    // A reset held again (after a resize) replaces the one before.
    const Outcome again = InChild([](int fd) {
        con::InstallSignalHandlers();
        con::HoldTerminal(fd, termios{}, "old", 3);
        con::HoldTerminal(fd, termios{}, "new", 3);
        raise(SIGTERM);
    });
    EXPECT_EQ(again.output, "new");
}

TEST(Signals, SignalIgnoredAtStartStaysIgnored) {
    const Outcome out = InChild([](int fd) {
        signal(SIGHUP, SIG_IGN);  // as under nohup
        con::InstallSignalHandlers();
        HoldPipe(fd);
        raise(SIGHUP);
        _exit(5);
    });
    ASSERT_TRUE(WIFEXITED(out.status));
    EXPECT_EQ(WEXITSTATUS(out.status), 5);
    EXPECT_EQ(out.output, "");
}

class FileSizeLimit : public ProgramTest {};

// Past `ulimit -f` the save fails as a write error: system error 13, the
// temporary file removed, the previous play1.pl1 as it was, the terminal
// given back by the system-error path and not by a signal.
TEST_F(FileSizeLimit, SavePastTheLimitIsAWriteError) {
    const std::string old(300, 'p');
    std::ofstream("play1.pl1", std::ios::binary) << old;
    rows::InitRowsAndSettings(sys);
    sys.RowCount = 100;  // 172 + 100 * 26 bytes, past the limit below
    for (int r = 0; r < sys.RowCount; ++r)
        for (int m = 0; m < 13; ++m) sys.Cell(r, m) = static_cast<rows::Sign>((r + m) % 3);
    const Outcome out = InChild([this](int fd) {
        con::InstallSignalHandlers();
        HoldPipe(fd);
        const rlimit limit{1000, 1000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(6);
        try {
            rows::SaveRowFile(sys);
        } catch (const con::ProgramExited& e) {
            _exit(e.status == 1 && Text(30, 14, 19) == "Systemfel nummer 13" ? 0 : 7);
        }
        _exit(8);
    });
    ASSERT_TRUE(WIFEXITED(out.status)) << "ended by signal " << WTERMSIG(out.status);
    EXPECT_EQ(WEXITSTATUS(out.status), 0) << "7: not system error 13, 8: saved";
    EXPECT_EQ(out.output, "");
    std::ifstream in("play1.pl1", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Dir())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"play1.pl1"});
}

#endif

}  // namespace
