// The console's control events in the signals' place, on Windows: Ctrl-C and
// Ctrl-Break (where the console does not hand them over as keys), the window
// closed, the user logging off, the machine shutting down. Windows runs the
// handler on a thread of its own and ends the process a few seconds after a
// close; the handler first waits for a file being replaced to be in place,
// stops the program's main thread where it is, keeps what would be lost, gives
// the console back and ends the process. Uses the operating system only.
#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/signals.h"

namespace con {
namespace {

// Windows ends a process on Ctrl-C with this status; the program does the same.
constexpr UINT INTERRUPTED_STATUS = 0xC000013A;

std::atomic<void (*)()> Restore{nullptr};
std::atomic<LastWordsHook> InstalledLastWordsHook{nullptr};
std::atomic<int> LastWordsState{0};  // 0: not run, 1: running, 2: done
LastWords KeptLastWords;
std::atomic<bool> LastWordsTold{false};

// Held while a file is replaced; the handler takes it before it acts.
CRITICAL_SECTION ReplacingSection;
std::atomic<bool> ReplacingMade{false};
HANDLE MainThread = nullptr;

CRITICAL_SECTION& Replacing() {
    // Made once, from the main thread (InstallSignalHandlers or the first
    // SignalsHeldBack), before any handler can run.
    if (!ReplacingMade.load()) {
        InitializeCriticalSection(&ReplacingSection);
        ReplacingMade.store(true);
    }
    return ReplacingSection;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: break;
        default: return FALSE;
    }
    EnterCriticalSection(&Replacing());
    if (MainThread != nullptr) SuspendThread(MainThread);
    KeepBeforeEnd();
    RestoreHeldTerminal();
    TellLastWords();
    // The process ends here, its main thread stopped wherever it was: nothing
    // of the C library that it may hold is needed.
    TerminateProcess(GetCurrentProcess(), event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? INTERRUPTED_STATUS : 1);
    return TRUE;
}

}  // namespace

void InstallSignalHandlers() {
    static bool HandlersInstalled = false;
    if (HandlersInstalled) return;
    HandlersInstalled = true;
    Replacing();
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &MainThread, THREAD_SUSPEND_RESUME,
                    FALSE, 0);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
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
        // Not ended half way by a console event, whoever called (the event's
        // handler, a system error, a lost console): the handler takes the same
        // hold before it acts, so it waits for the words and then finds them.
        const SignalsHeldBack held;
        const LastWordsHook hook = InstalledLastWordsHook.load();
        if (hook != nullptr) KeptLastWords = hook();
        LastWordsState.store(2);
    }
    // Only the hook itself, calling back, finds nothing to say yet.
    return LastWordsState.load() == 2 ? KeptLastWords : LastWords{};
}

void TellLastWords() {
    if (LastWordsState.load() != 2 || KeptLastWords.message == nullptr) return;
    if (LastWordsTold.exchange(true)) return;
    WriteAllRaw(2, KeptLastWords.message, std::strlen(KeptLastWords.message));
}

void WriteAllRaw(int fd, const char* p, size_t left) {
    const HANDLE h = GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
    while (left > 0) {
        DWORD n = 0;
        const DWORD want = left > 0x10000 ? 0x10000 : static_cast<DWORD>(left);
        if (WriteFile(h, p, want, &n, nullptr) == 0 || n == 0) return;
        p += n;
        left -= n;
    }
}

SignalsHeldBack::SignalsHeldBack() {
    EnterCriticalSection(&Replacing());
    entered_ = true;
}

SignalsHeldBack::~SignalsHeldBack() {
    if (entered_) LeaveCriticalSection(&Replacing());
}

void EndBySignal(int) {
    // Windows has no signals to send again: the process ends as on Ctrl-C.
    TerminateProcess(GetCurrentProcess(), INTERRUPTED_STATUS);
}

}  // namespace con
