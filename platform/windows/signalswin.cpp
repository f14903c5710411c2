// The console's control events in the signals' place, on Windows: Ctrl-C and
// Ctrl-Break (where the console does not hand them over as keys), the window
// closed, the user logging off, the machine shutting down. Windows runs the
// handler on a thread of its own and ends the process a few seconds after a
// close; the handler first takes the hold that a file being replaced or the
// last words being kept take (it waits for them), stops the program's main
// thread where it is, runs what the program gives and ends the process.
// Uses the operating system only.
#include <windows.h>

#include <atomic>

#include "platform/os.h"

namespace os {
namespace {

// Windows ends a process on Ctrl-C with this status; the program does the same.
constexpr UINT INTERRUPTED_STATUS = 0xC000013A;

std::atomic<void (*)()> OnEnding{nullptr};

// The hold: taken while a file is replaced or the last words are kept, and by
// the handler before it acts.
CRITICAL_SECTION HoldSection;
std::atomic<bool> HoldMade{false};
HANDLE MainThread = nullptr;

CRITICAL_SECTION& Hold() {
    // Made once, from the main thread (InstallEndingHandlers or the first
    // hold), before any handler can run.
    if (!HoldMade.load()) {
        InitializeCriticalSection(&HoldSection);
        HoldMade.store(true);
    }
    return HoldSection;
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
    EnterCriticalSection(&Hold());
    if (MainThread != nullptr) SuspendThread(MainThread);
    void (*onEnding)() = OnEnding.load();
    if (onEnding != nullptr) onEnding();
    // The process ends here, its main thread stopped wherever it was: nothing
    // of the C library that it may hold is needed.
    TerminateProcess(GetCurrentProcess(), event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? INTERRUPTED_STATUS : 1);
    return TRUE;
}

}  // namespace

void InstallEndingHandlers(void (*onEnding)()) {
    OnEnding.store(onEnding);
    Hold();
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &MainThread, THREAD_SUSPEND_RESUME,
                    FALSE, 0);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void HoldEnding() { EnterCriticalSection(&Hold()); }

void ReleaseEnding() { LeaveCriticalSection(&Hold()); }

void EndBySignal(int) {
    // Windows has no signals to send again: the process ends as on Ctrl-C.
    TerminateProcess(GetCurrentProcess(), INTERRUPTED_STATUS);
}

long WriteRawSome(int fd, const char* p, size_t n) {
    const HANDLE h = GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return -1;
    DWORD written = 0;
    const DWORD want = n > 0x10000 ? 0x10000 : static_cast<DWORD>(n);
    if (WriteFile(h, p, want, &written, nullptr) == 0) return -1;
    return static_cast<long>(written);
}

}  // namespace os
