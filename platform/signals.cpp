// The last words and the terminal given back when the program is ended from
// outside, the same on every system over its primitives (platform/os.h):
// everything an ending signal or event touches is static and prepared
// beforehand.
#include "platform/signals.h"

#include <atomic>
#include <cstring>

#include "platform/os.h"

namespace con {
namespace {

constexpr int STANDARD_ERROR = 2;

std::atomic<void (*)()> Restore{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "used in a signal handler");

std::atomic<LastWordsHook> InstalledLastWordsHook{nullptr};
std::atomic<int> LastWordsState{0};  // 0: not run, 1: running, 2: done
LastWords KeptLastWords;
std::atomic<bool> LastWordsTold{false};

// What an ending signal or event does before the process ends.
void OnEnding() {
    KeepBeforeEnd();
    RestoreHeldTerminal();
    TellLastWords();
}

}  // namespace

void InstallSignalHandlers() {
    // Once only: a second time would record our own handler as the one to
    // go back to, and a signal would then never end the program.
    static bool HandlersInstalled = false;
    if (HandlersInstalled) return;
    HandlersInstalled = true;
    os::InstallEndingHandlers(OnEnding);
}

void HoldTerminal(void (*restore)()) { Restore.store(restore); }

void ReleaseTerminal() { Restore.store(nullptr); }

bool RestoreHeldTerminal() {
    void (*restore)() = Restore.exchange(nullptr);
    if (restore == nullptr) return false;
    restore();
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
        // Not ended half way from outside, whoever called (a handler, a
        // system error, a lost terminal or console): a signal meanwhile acts
        // once the hook is done, and a console's event, which takes the same
        // hold before it acts, waits for the words and then finds them.
        const SignalsHeldBack held;
        const LastWordsHook hook = InstalledLastWordsHook.load();
        if (hook != nullptr) KeptLastWords = hook();
        LastWordsState.store(2);
    }
    // Only a fault in the hook, or the hook calling back, finds nothing to
    // say yet.
    return LastWordsState.load() == 2 ? KeptLastWords : LastWords{};
}

void TellLastWords() {
    if (LastWordsState.load() != 2 || KeptLastWords.message == nullptr) return;
    if (LastWordsTold.exchange(true)) return;
    WriteAllRaw(STANDARD_ERROR, KeptLastWords.message, std::strlen(KeptLastWords.message));
}

void WriteAllRaw(int fd, const char* p, size_t left) {
    while (left > 0) {
        const long n = os::WriteRawSome(fd, p, left);
        if (n == os::WRITE_INTERRUPTED) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

SignalsHeldBack::SignalsHeldBack() { os::HoldEnding(); }

SignalsHeldBack::~SignalsHeldBack() { os::ReleaseEnding(); }

void EndBySignal(int sig) { os::EndBySignal(sig); }

}  // namespace con
