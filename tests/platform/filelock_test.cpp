// The lock that makes the writers of one file take turns: one holder at a
// time, a wait that ends in the lock or in a refusal, and nothing a killed
// holder or a hostile lock file can do to the next writer. The cases with
// other processes, other users and other kinds of file are POSIX's; the
// rest run in radlot.exe too.
#ifndef _WIN32
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

class WriteLockTest : public ::testing::Test {
public:
    void SetUp() override {
#ifdef __EMSCRIPTEN__
        GTEST_SKIP() << "the page is the only writer of its files and takes no lock (WriteLockInThePage)";
#endif
        dir_ = fs::temp_directory_path() / ("radlot-lock-" + std::to_string(std::random_device{}()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        lock_ = (dir_ / "data.lock").string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

#ifndef _WIN32
    // A child process that takes the lock, says so on a pipe, holds it for
    // holdMs milliseconds (for ever when negative) and ends.
    pid_t HolderProcess(int holdMs) {
        int ready[2];
        if (pipe(ready) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            files::WriteLock lock(lock_.c_str(), 0);
            const char held = lock.Held() ? 'y' : 'n';
            if (write(ready[1], &held, 1) != 1) _exit(2);
            if (holdMs < 0)
                for (;;) pause();
            usleep(static_cast<useconds_t>(holdMs) * 1000);
            _exit(0);
        }
        close(ready[1]);
        char held = 0;
        const bool told = pid > 0 && read(ready[0], &held, 1) == 1;
        close(ready[0]);
        return told && held == 'y' ? pid : -1;
    }

    // The lock taken as the user nobody, in a child process, with no wait:
    // its state and the cause when there is none.
    std::pair<files::LockState, int> TakenAsNobody() {
        int answer[2];
        if (pipe(answer) != 0) return {files::LOCK_HELD, -1};
        const pid_t pid = fork();
        if (pid == 0) {
            close(answer[0]);
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
            const files::WriteLock lock(lock_.c_str(), 0);
            const int told[2] = {lock.State(), lock.Error()};
            _exit(write(answer[1], told, sizeof told) == sizeof told ? 0 : 2);
        }
        close(answer[1]);
        int told[2] = {files::LOCK_HELD, -1};
        if (pid < 0 || read(answer[0], told, sizeof told) != sizeof told) told[1] = -1;
        close(answer[0]);
        if (pid > 0) WaitFor(pid);
        return {static_cast<files::LockState>(told[0]), told[1]};
    }

    static int WaitFor(pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, 0) == pid ? status : -1;
    }
#endif

protected:
    fs::path dir_;
    std::string lock_;
};

TEST_F(WriteLockTest, OneHolderAtATimeAndTheNextTakesItWhenLetGo) {
    files::WriteLock first(lock_.c_str(), 0);
    ASSERT_EQ(first.State(), files::LOCK_HELD);
    {
        // Another holder in the same process is another writer all the same.
        const files::WriteLock second(lock_.c_str(), 30);
        EXPECT_EQ(second.State(), files::LOCK_BUSY);
        EXPECT_FALSE(second.Held());
    }
    first.Release();
    EXPECT_FALSE(first.Held());
    const files::WriteLock third(lock_.c_str(), 0);
    EXPECT_EQ(third.State(), files::LOCK_HELD);
    // The lock file stays: removing it would let two writers lock two files.
    EXPECT_TRUE(fs::is_regular_file(lock_));
}

// The wait is tried again until the holder lets go, however long it holds
// it within the wait.
TEST_F(WriteLockTest, AWriterThatWaitsTakesTheLockOnceLetGo) {
    auto holder = std::make_unique<files::WriteLock>(lock_.c_str(), 0);
    ASSERT_TRUE(holder->Held());
    std::thread lettingGo([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        holder->Release();
    });
    const files::WriteLock waiting(lock_.c_str(), 10000);
    lettingGo.join();
    EXPECT_EQ(waiting.State(), files::LOCK_HELD);
}

// A folder by the lock file's name is locked in its place, where a folder
// takes a lock; Windows' folders take none, and there no turn is had.
TEST_F(WriteLockTest, AFolderInTheLockFilesPlaceIsLockedInstead) {
    fs::create_directory(lock_);
    {
        const files::WriteLock first(lock_.c_str(), 0);
        EXPECT_TRUE(first.OnFolder());
#ifdef _WIN32
        EXPECT_EQ(first.State(), files::LOCK_UNAVAILABLE);
        EXPECT_EQ(first.Error(), ENOLCK);
#else
        EXPECT_EQ(first.State(), files::LOCK_HELD) << first.Error();
        EXPECT_EQ(files::WriteLock(lock_.c_str(), 0).State(), files::LOCK_BUSY);
#endif
    }
    EXPECT_TRUE(fs::is_empty(lock_));
}

#ifdef __EMSCRIPTEN__
// The page is the only writer of its files (its tabs settle their saves
// between themselves): every writer has its turn at once, and no lock file
// is made in the user's folder.
TEST(WriteLockInThePage, EveryWriterHasItsTurnAtOnceAndNoLockFileIsMade) {
    const fs::path lock = fs::temp_directory_path() / "radlot-page.lock";
    files::WriteLock first(lock.c_str(), 0);
    const files::WriteLock second(lock.c_str(), 0);
    EXPECT_EQ(first.State(), files::LOCK_HELD);
    EXPECT_EQ(second.State(), files::LOCK_HELD);
    EXPECT_FALSE(fs::exists(lock));
    first.Release();
    EXPECT_FALSE(first.Held());
}
#endif

#ifndef _WIN32
TEST_F(WriteLockTest, AWaitingWriterGetsTheLockWhenTheHolderLetsGo) {
    const pid_t holder = HolderProcess(200);
    ASSERT_GT(holder, 0);
    const files::WriteLock lock(lock_.c_str(), 10000);
    EXPECT_EQ(lock.State(), files::LOCK_HELD);
    const int status = WaitFor(holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(WriteLockTest, ALockLeftByAKilledProcessNeverHoldsUpTheNext) {
    const pid_t holder = HolderProcess(-1);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(files::WriteLock(lock_.c_str(), 0).State(), files::LOCK_BUSY);
    ASSERT_EQ(kill(holder, SIGKILL), 0);
    const int status = WaitFor(holder);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(fs::exists(lock_));  // left behind, and no obstacle
    EXPECT_EQ(files::WriteLock(lock_.c_str(), 0).State(), files::LOCK_HELD);
}

// Something else put where the lock file goes is never written, followed or
// made a lock file of; the writers then lock the folder, and still take turns.
// Every user finds such a thing alike, so every user locks the folder.
TEST_F(WriteLockTest, WhatStandsInTheLockFilesPlaceIsLeftAloneAndStillLocks) {
    const fs::path outside = dir_ / "outside";
    fs::create_directory(outside);
    const auto link = [&](const char* target) { fs::create_symlink(outside / target, lock_); };
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a link to a file not there", [&] { link("made"); }},
        {"a link to a file of the user's",
         [&] {
             std::ofstream(outside / "victim") << "the user's";
             link("victim");
         }},
        {"a named pipe", [&] { ASSERT_EQ(mkfifo(lock_.c_str(), 0600), 0); }},
        {"a folder", [&] { fs::create_directory(lock_); }},
        {"a socket",
         [&] {
             const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(sock, 0);
             sockaddr_un at{};
             at.sun_family = AF_UNIX;
             ASSERT_LT(lock_.size(), sizeof at.sun_path);
             std::copy(lock_.begin(), lock_.end(), at.sun_path);
             EXPECT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
             close(sock);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        {
            const files::WriteLock first(lock_.c_str(), 0);
            EXPECT_EQ(first.State(), files::LOCK_HELD);
            EXPECT_EQ(files::WriteLock(lock_.c_str(), 0).State(), files::LOCK_BUSY);
        }
        EXPECT_FALSE(fs::exists(outside / "made"));
        if (fs::exists(outside / "victim")) {
            std::ifstream in(outside / "victim");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's");
        }
        fs::remove(lock_);
    }
}

// Every writer locks the same thing whoever runs it. Root holds the lock
// (where root takes one), and the user nobody tries: it finds the same lock
// busy, or gets no turn at all with the cause, never a lock of its own beside
// root's.
TEST_F(WriteLockTest, AnotherUserLocksTheSameThingOrGetsNoTurn) {
    if (geteuid() != 0) GTEST_SKIP() << "takes the lock as another user, which needs root";
    const struct Case {
        const char* what;
        mode_t folderMode;
        bool rootHolds;
        std::function<void()> make;
        files::LockState state;
        int error;
    } cases[] = {
        {"a lock file root made under umask 077", 0777, true,
         [this] {
             const mode_t mask = umask(077);
             { const files::WriteLock made(lock_.c_str(), 0); }
             umask(mask);
             struct stat st {};
             ASSERT_EQ(stat(lock_.c_str(), &st), 0);
             EXPECT_EQ(st.st_mode & 0777, 0644u);  // readable by all, whatever the umask
         },
         files::LOCK_BUSY, 0},
        {"root's lock file, 0600", 0777, true,
         [this] {
             std::ofstream{lock_};
             ASSERT_EQ(chmod(lock_.c_str(), 0600), 0);
         },
         files::LOCK_UNAVAILABLE, EACCES},
        {"no lock file, in a folder the user may not write", 0755, false, [] {}, files::LOCK_UNAVAILABLE, EACCES},
        {"a folder by its name, in a folder the user may read", 0755, true, [this] { fs::create_directory(lock_); },
         files::LOCK_BUSY, 0},
        {"a folder by its name, in a folder the user may not read", 0733, true, [this] { fs::create_directory(lock_); },
         files::LOCK_UNAVAILABLE, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(lock_);
        c.make();
        ASSERT_EQ(chmod(dir_.c_str(), c.folderMode), 0);
        {
            std::unique_ptr<files::WriteLock> root;
            if (c.rootHolds) {
                root = std::make_unique<files::WriteLock>(lock_.c_str(), 0);
                ASSERT_TRUE(root->Held());
            }
            const auto [state, error] = TakenAsNobody();
            EXPECT_EQ(state, c.state);
            EXPECT_EQ(error, c.error);
        }
        ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
    }
}

#endif

}  // namespace
