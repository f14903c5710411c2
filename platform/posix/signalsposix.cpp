// The ending signals on POSIX: their handlers, holding them back, and the
// write a handler may make. Uses the operating system only; everything the
// handler touches is static and prepared beforehand.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/os.h"

namespace os {
namespace {

struct sigaction OldActions[NSIG];
bool Installed[NSIG];
std::atomic<void (*)()> OnEnding{nullptr};

// Default action: end the process (with or without a core dump). SIGKILL and
// SIGSTOP cannot be caught; SIGTSTP, SIGTTIN, SIGTTOU only stop it, and curses
// looks after SIGTSTP itself.
const int ENDING_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

bool Fault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

// The signals that end the program from outside: every ending signal but
// those the program raises on itself by a fault or an abort, which cannot
// wait (a fault held back ends the process at once).
bool FromOutside(int sig) { return !Fault(sig) && sig != SIGTRAP && sig != SIGABRT && sig != SIGSYS; }

sigset_t EndingFromOutside() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : ENDING_SIGNALS)
        if (FromOutside(sig)) sigaddset(&set, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
    return set;
}

// The holds of this thread, and what it held back before the outermost.
thread_local int HoldDepth = 0;
thread_local sigset_t HeldBefore;

void OnSignal(int sig, siginfo_t* info, void*) {
    const int savedErrno = errno;
    void (*onEnding)() = OnEnding.load();
    if (onEnding != nullptr) onEnding();
    if (sig > 0 && sig < NSIG && Installed[sig]) sigaction(sig, &OldActions[sig], nullptr);
    // A fault comes back by itself when the instruction runs again, now to the
    // previous handler (the default, or a sanitizer's); anything else is sent
    // again, and ends the process once this handler returns.
    if (!Fault(sig) || info == nullptr || info->si_code <= 0) raise(sig);
    errno = savedErrno;
}

// A write past the file-size limit then fails with EFBIG like any other write
// error. Caught rather than ignored: a caught signal goes back to its default
// in the commands the program starts, an ignored one would stay ignored there.
void OnFileSizeLimit(int) {}

void Install(int sig, void (*handler)(int, siginfo_t*, void*)) {
    if (sig <= 0 || sig >= NSIG) return;
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) return;
    if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) return;  // ignored on purpose (nohup)
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    // While one runs (the recovery file is being written) a second signal
    // waits: it would end the process half way through the write.
    action.sa_mask = EndingFromOutside();
    if (sigaction(sig, &action, &OldActions[sig]) == 0) Installed[sig] = true;
}

}  // namespace

void InstallEndingHandlers(void (*onEnding)()) {
    OnEnding.store(onEnding);
    for (const int sig : ENDING_SIGNALS) Install(sig, OnSignal);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Install(sig, OnSignal);
    struct sigaction old {};
    if (sigaction(SIGXFSZ, nullptr, &old) == 0 && ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_IGN)) {
        struct sigaction action {};
        action.sa_handler = OnFileSizeLimit;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGXFSZ, &action, nullptr);
    }
}

void HoldEnding() {
    const sigset_t held = EndingFromOutside();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &held, &previous);
    if (HoldDepth++ == 0) HeldBefore = previous;
}

void ReleaseEnding() {
    if (HoldDepth > 0 && --HoldDepth == 0) sigprocmask(SIG_SETMASK, &HeldBefore, nullptr);
}

void EndBySignal(int sig) {
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
}

long WriteRawSome(int fd, const char* p, size_t n) {
    const ssize_t written = write(fd, p, n);
    if (written < 0 && errno == EINTR) return WRITE_INTERRUPTED;
    return static_cast<long>(written);
}

}  // namespace os
