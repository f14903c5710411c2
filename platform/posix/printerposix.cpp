// The printer's line on POSIX: a descriptor that never blocks, and the
// command on its other end, ended when it fails and reaped. Uses the
// operating system only.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os.h"
#include "platform/posix/printerline.h"

namespace os {
namespace {

// How long a command that is told to end may take before it is killed.
constexpr int GRACE_MS = 1000;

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

// True once the command has ended (or there is none to wait for: reaping
// will tell); it stays a zombie (not reaped), so that its process group
// cannot be reused meanwhile.
bool Ended(pid_t child) {
    if (child <= 0) return true;
    siginfo_t info{};
    const int r = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
    if (r < 0 && errno != EINTR) return true;
    return r == 0 && info.si_pid == child;
}

void Sleep(int ms) { poll(nullptr, 0, ms); }

}  // namespace

PrinterLine* PrinterFileLine(int fd) {
    auto* line = new PrinterLine;
    line->fd = fd;
    return line;
}

long WritePrinterSome(PrinterLine* line, const char* data, size_t n) {
    for (;;) {
        const ssize_t written = WriteNoSignal(line->fd, data, n);
        if (written > 0) return static_cast<long>(written);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return -1;
    }
}

void WaitPrinterWritable(PrinterLine* line, int ms) {
    pollfd ready{line->fd, POLLOUT, 0};
    poll(&ready, 1, ms);
}

bool EndPrinterInput(PrinterLine* line, bool) {
    if (line->fd < 0) return true;
    // The descriptor is gone after close() whatever it answers.
    const bool closed = close(line->fd) == 0 || errno == EINTR;
    line->fd = -1;
    return closed;
}

bool PrinterEnded(PrinterLine* line) { return Ended(line->child); }

void WaitPrinterEnd(PrinterLine*, int ms) { Sleep(ms); }

void StopPrinter(PrinterLine* line) {
    const pid_t child = line->child;
    if (child <= 0) return;
    kill(-child, SIGTERM);
    kill(-child, SIGCONT);  // a stopped one must run to end
    const long long deadline = NowMs() + GRACE_MS;
    for (long long left = GRACE_MS; !Ended(child) && left > 0; left = deadline - NowMs())
        Sleep(left < 20 ? static_cast<int>(left) : 20);
    kill(-child, SIGKILL);
}

bool ClosePrinterLine(PrinterLine* line) {
    bool ok = true;
    if (line->fd >= 0) close(line->fd);
    if (line->child > 0) {
        int status = 0;
        pid_t r = -1;
        do {
            r = waitpid(line->child, &status, 0);
        } while (r < 0 && errno == EINTR);
        ok = r >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    delete line;
    return ok;
}

}  // namespace os
