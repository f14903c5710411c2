// The handlers of the ending signals and the held terminal record they give
// back. Uses the operating system only; everything the handler touches is
// static and prepared beforehand.
#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace con {
namespace {

// Two records: a new one is filled while a signal may still read the other,
// then made current with one atomic store.
struct Held {
    int fd;
    termios modes;
    size_t length;
    char reset[MAX_RESET_BYTES];
};
Held HeldRecords[2];
std::atomic<int> CurrentRecord{-1};  // index of the record in force, -1: none
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

struct sigaction OldActions[NSIG];
bool Installed[NSIG];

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

std::atomic<LastWordsHook> InstalledLastWordsHook{nullptr};
std::atomic<int> LastWordsState{0};  // 0: not run, 1: running, 2: done
LastWords KeptLastWords;
std::atomic<bool> LastWordsTold{false};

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

void OnSignal(int sig, siginfo_t* info, void*) {
    const int savedErrno = errno;
    KeepBeforeEnd();
    RestoreHeldTerminal();
    TellLastWords();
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

void InstallSignalHandlers() {
    // Once only: a second time would record our own handler as the one to
    // go back to, and a signal would then never end the program.
    static bool HandlersInstalled = false;
    if (HandlersInstalled) return;
    HandlersInstalled = true;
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

bool HoldTerminal(int fd, const termios& modes, const char* reset, size_t length) {
    if (length > MAX_RESET_BYTES) return false;
    const int current = CurrentRecord.load();
    Held& next = HeldRecords[current == 0 ? 1 : 0];
    next.fd = fd;
    next.modes = modes;
    next.length = length;
    if (length > 0) std::memcpy(next.reset, reset, length);
    CurrentRecord.store(current == 0 ? 1 : 0);
    return true;
}

void ReleaseTerminal() { CurrentRecord.store(-1); }

bool RestoreHeldTerminal() {
    const int current = CurrentRecord.exchange(-1);
    if (current < 0) return false;
    const Held& h = HeldRecords[current];
    // The reset first, while output processing is still as the program set
    // it; then the modes the terminal had before the program.
    WriteAllRaw(h.fd, h.reset, h.length);
    tcsetattr(h.fd, TCSANOW, &h.modes);
    return true;
}

void SetLastWordsHook(LastWordsHook hook) {
    InstalledLastWordsHook.store(hook);
    LastWordsState.store(0);
    LastWordsTold.store(false);
    KeptLastWords = LastWords{};
}

LastWords KeepBeforeEnd() {
    int expected = 0;
    if (LastWordsState.compare_exchange_strong(expected, 1)) {
        // Not ended half way by a signal, whoever called (a handler, a system
        // error, a lost terminal): a signal meanwhile acts once the hook is done.
        const SignalsHeldBack held;
        const LastWordsHook hook = InstalledLastWordsHook.load();
        if (hook != nullptr) KeptLastWords = hook();
        LastWordsState.store(2);
    }
    // A second signal while the hook runs finds nothing to say yet.
    return LastWordsState.load() == 2 ? KeptLastWords : LastWords{};
}

void TellLastWords() {
    if (LastWordsState.load() != 2 || KeptLastWords.message == nullptr) return;
    if (LastWordsTold.exchange(true)) return;
    WriteAllRaw(STDERR_FILENO, KeptLastWords.message, std::strlen(KeptLastWords.message));
}

void WriteAllRaw(int fd, const char* p, size_t left) {
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

SignalsHeldBack::SignalsHeldBack() {
    const sigset_t held = EndingFromOutside();
    sigprocmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeldBack::~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void EndBySignal(int sig) {
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
}

}  // namespace con
