// The terminal given back: at a normal end (the last screen left visible),
// at Ctrl-C on the too-small notice, when the terminal hangs up, and, through
// the signal module, when a signal ends the program. The bytes a signal
// handler writes are prepared here, where curses may be used, and handed to
// platform/signals, which keeps them where the handler can reach them safely.
// Uses curses, the signal module and the device's own state
// (platform/posix/terminaldevice.h).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/heldterminal.h"
#include "platform/posix/terminaldevice.h"
#include "platform/signals.h"

namespace con {

void TerminalDevice::Restore() {
    if (!active_) return;
    active_ = false;
    endwin();
    ReleaseTerminal();
}

// Appends a terminfo string, its padding ("$<5>") left out: a handler writes
// the bytes as they are.
void TerminalDevice::AppendCapability(const char* cap) {
    if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
    for (const char* p = cap; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close != nullptr) {
                p = close;
                continue;
            }
        }
        reset_ += *p;
    }
}

// What a signal that ends the program writes to give the terminal back, made
// here where curses may be used: colours and attributes reset, the cursor
// shown at the bottom left, the alternate screen left. Made again after a
// resize, since the bottom line moves.
void TerminalDevice::HoldForSignals() {
    if (!haveStartModes_) return;
    reset_.clear();
    AppendCapability(tigetstr("op"));     // the terminal's own colours
    AppendCapability(tigetstr("sgr0"));   // attributes off
    AppendCapability(tigetstr("cnorm"));  // the cursor shown
    const char* cup = tigetstr("cup");
    if (cup != nullptr && cup != reinterpret_cast<const char*>(-1) && LINES > 0)
        AppendCapability(tiparm(cup, LINES - 1, 0));
    AppendCapability(tigetstr("rmcup"));  // off the alternate screen
    HoldTerminal(STDOUT_FILENO, startModes_, reset_.data(), reset_.size());
}

void TerminalDevice::Leave(const ScreenState* last) {
    if (!active_) return;
    const int rows = LINES;
    Restore();
    std::fflush(stdout);
    if (last != nullptr) LeaveScreenVisible(*last, rows);
}

// Ctrl-C at the notice ends the program as interrupted (status 130 in the
// shell); a hangup as its signal does.
void TerminalDevice::End(os::ConsoleEnd why) {
    if (why == os::ConsoleEnd::INTERRUPTED) {
        EndBySignal(SIGINT);
        std::_Exit(130);
    }
    EndBySignal(SIGHUP);
    std::_Exit(1);
}

}  // namespace con
