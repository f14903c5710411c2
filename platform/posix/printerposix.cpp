// The printer target: a file, a device, a command or the spooler, written
// without ever holding the program. Uses the operating system, the file
// module, and the console for ESC and for reporting device errors.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "platform/console.h"
#include "platform/files.h"

// POSIX has the program declare it; the C library may declare it too.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace con {

struct PrinterTarget {
    int fd = -1;
    pid_t child = -1;
    bool failed = false;  // a device error was met: everything else is dropped
    size_t used = 0;
    char buffer[512];
};

namespace {

int StallMs = DEFAULT_PRINTER_STALL_MS;
// How long a command that is told to end may take before it is killed.
constexpr int GRACE_MS = 1000;
// Between two looks at the target and the keyboard while it does not move.
constexpr int SLICE_MS = 20;
constexpr int ESC_KEY = 27;

int64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The user gives up on the printer by typing ESC; other keys typed meanwhile
// stay for the program.
bool EscTyped() { return TakeWaitingKey(ESC_KEY); }

int SliceUntil(int64_t deadline) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) return 0;
    return left < SLICE_MS ? static_cast<int>(left) : SLICE_MS;
}

void DeviceError(PrinterTarget* target) {
    if (!target->failed) ReportDeviceError();
    target->failed = true;
}

// Takes away a SIGPIPE that is pending (it is blocked), never waiting.
void TakePendingPipeSignal(const sigset_t& pipeSet) {
#ifdef __linux__
    const timespec zero{};
    while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {}
#else
    // Without sigtimedwait: sigwait returns at once for a signal that is
    // pending, and is only called when one is.
    sigset_t pending;
    int sig = 0;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) sigwait(&pipeSet, &sig);
#endif
}

// Both ends of a new pipe, close-on-exec from the start where the system can.
bool OpenPipe(int fds[2]) {
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__) || defined(__DragonFly__)
    return pipe2(fds, O_CLOEXEC) == 0;
#else
    // Without pipe2 there is a moment when a command started by another
    // thread could inherit them; this program starts commands from one thread.
    if (pipe(fds) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        const int flags = fcntl(fds[i], F_GETFD);
        if (flags < 0 || fcntl(fds[i], F_SETFD, flags | FD_CLOEXEC) < 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
    }
    return true;
#endif
}

// write() on a pipe whose reader has gone raises SIGPIPE, which would end the
// program. It is held back for the call and a pending one taken away, so the
// failure arrives as EPIPE only; the signal's disposition is not changed, and
// the commands we start keep the default one.
ssize_t WriteNoSignal(int fd, const char* data, size_t n) {
    sigset_t pipeSet;
    sigset_t oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t written = write(fd, data, n);
    const int savedErrno = errno;
    if (written < 0 && savedErrno == EPIPE && !alreadyPending) TakePendingPipeSignal(pipeSet);
    pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
    errno = savedErrno;
    return written;
}

// The descriptor never blocks: while the target takes nothing, the limit and
// the keyboard are looked at between short waits for it to be writable.
void FlushBuffer(PrinterTarget* target) {
    size_t done = 0;
    int64_t deadline = NowMs() + StallMs;
    while (!target->failed && done < target->used) {
        const ssize_t n = WriteNoSignal(target->fd, target->buffer + done, target->used - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            deadline = NowMs() + StallMs;  // it moves: the limit starts again
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (EscTyped() || NowMs() >= deadline) {
                DeviceError(target);
                break;
            }
            pollfd ready{target->fd, POLLOUT, 0};
            poll(&ready, 1, SliceUntil(deadline));
            continue;
        }
        DeviceError(target);
        break;
    }
    target->used = 0;
}

// True once the command has ended, within the limit from now; it stays a
// zombie (not reaped), so that its process group cannot be reused meanwhile.
// False when it did not end in time or ESC was typed.
bool WaitForEnd(pid_t child, int limitMs, bool escGivesUp) {
    const int64_t deadline = NowMs() + limitMs;
    for (;;) {
        siginfo_t info{};
        const int r = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r < 0 && errno != EINTR) return true;  // nothing to wait for: reaping will tell
        if (r == 0 && info.si_pid == child) return true;
        if (escGivesUp && EscTyped()) return false;
        const int slice = SliceUntil(deadline);
        if (slice == 0) return false;
        poll(nullptr, 0, slice);
    }
}

// Ends a command that has failed, with whatever it started in its group.
void EndCommand(pid_t child) {
    kill(-child, SIGTERM);
    kill(-child, SIGCONT);  // a stopped one must run to end
    WaitForEnd(child, GRACE_MS, false);
    kill(-child, SIGKILL);
}

void PutByte(PrinterTarget* target, char ch) {
    if (target->used == sizeof target->buffer) FlushBuffer(target);
    target->buffer[target->used++] = ch;
}

// Starts a command with a pipe on its standard input, in a process group of
// its own so that it can be ended with all it starts. Its output goes to
// /dev/null: the screen is ours. On failure nothing is left open or running.
bool SpawnCommand(PrinterTarget* target, const char* file, char* const argv[], bool searchPath) {
    int fds[2];
    if (!OpenPipe(fds)) return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int rc = searchPath ? posix_spawnp(&pid, file, &actions, &attr, argv, environ)
                              : posix_spawn(&pid, file, &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return false;
    }
    target->fd = fds[1];
    target->child = pid;
    const int flags = fcntl(fds[1], F_GETFL);
    if (flags < 0 || fcntl(fds[1], F_SETFL, flags | O_NONBLOCK) < 0) DeviceError(target);
    return true;
}

}  // namespace

PrinterTarget* OpenPrinterTarget() {
    auto* target = new PrinterTarget;
    const char* name = std::getenv("RADLOT_PRINTER");
    bool opened = false;
    if (name != nullptr && name[0] == '|') {
        char sh[] = "/bin/sh";
        char dashC[] = "-c";
        char* argv[] = {sh, dashC, const_cast<char*>(name + 1), nullptr};
        opened = SpawnCommand(target, "/bin/sh", argv, false);
    } else if (name != nullptr && name[0] != '\0') {
        // A regular file is appended to, so that a whole run lands in it
        // coupon after coupon; a device is opened as it is. None of it waits
        // for a reader of a named pipe (none there is off-line), and the
        // descriptor stays non-blocking: writes are bounded by FlushBuffer.
        opened = files::OpenAppend(name, target->fd) == files::DONE;
    } else {
        // The spooler's default printer (or $PRINTER), the bytes as they are.
        char lp[] = "lp";
        char dashO[] = "-o";
        char raw[] = "raw";
        char* argv[] = {lp, dashO, raw, nullptr};
        opened = SpawnCommand(target, "lp", argv, true);
    }
    if (!opened) DeviceError(target);
    return target;
}

bool WritePrinterTarget(PrinterTarget* target, const char* data, size_t n) {
    if (target == nullptr) return false;
    for (size_t i = 0; i < n && !target->failed; ++i) {
        if (data[i] == '\n') PutByte(target, '\r');
        PutByte(target, data[i]);
    }
    return true;
}

void ClosePrinterTarget(PrinterTarget* target) {
    if (target == nullptr) return;
    if (target->fd >= 0) {
        FlushBuffer(target);
        // The descriptor is gone after close() whatever it answers.
        if (close(target->fd) < 0 && errno != EINTR) DeviceError(target);
        target->fd = -1;
    }
    if (target->child > 0) {
        // A command that has failed is not waited for; one that has its
        // whole input gets the stall limit to end.
        const bool ended = !target->failed && WaitForEnd(target->child, StallMs, true);
        if (!ended) {
            DeviceError(target);
            EndCommand(target->child);
        }
        int status = 0;
        pid_t r = -1;
        do {
            r = waitpid(target->child, &status, 0);
        } while (r < 0 && errno == EINTR);
        if (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) DeviceError(target);
    }
    delete target;
}

void SetPrinterStallLimit(int milliseconds) { StallMs = milliseconds < 1 ? 1 : milliseconds; }
int PrinterStallLimit() { return StallMs; }

}  // namespace con
