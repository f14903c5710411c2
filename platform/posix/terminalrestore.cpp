// The terminal backend giving the terminal back: at a normal end (the last
// screen left visible), at Ctrl-C on the too-small notice, when the terminal
// hangs up, and, through the signal module, when a signal ends the program.
// The bytes a signal handler writes are prepared here, where curses may be
// used, and handed to platform/signals, which keeps them where the handler
// can reach them safely. Uses curses, the signal module and the backend's own
// state (platform/posix/terminalbackend.h).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/heldterminal.h"
#include "platform/posix/terminalbackend.h"

namespace con {

void TerminalBackend::RestoreModes() {
    if (!active_) return;
    active_ = false;
    endwin();
    ReleaseTerminal();
}

// Appends a terminfo string, its padding ("$<5>") left out: a handler writes
// the bytes as they are.
void TerminalBackend::AppendCapability(const char* cap) {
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
void TerminalBackend::HoldForSignals() {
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

void TerminalBackend::Finish(const ScreenState& s) {
    if (!active_) return;
    const int rows = LINES;
    const bool fits = !TooSmall();
    RestoreModes();
    std::fflush(stdout);
    if (fits) LeaveScreenVisible(s, rows);
}

void TerminalBackend::Exit(int status, const ScreenState& screen) {
    KeepBeforeEnd();
    Finish(screen);
    TellLastWords();
    std::exit(status);
}

// Ctrl-C at the notice: the terminal is given back and the program ends as
// interrupted (status 130 in the shell), so that a script that started it
// stops too.
void TerminalBackend::QuitFromNotice() {
    const bool unsaved = Unsaved();
    // The user has chosen, twice, to quit without saving: nothing is kept.
    SetLastWordsHook(nullptr);
    RestoreModes();
    std::fputs(unsaved ? "radlot: ended with Ctrl-C; the rows were not saved\n" : "radlot: ended with Ctrl-C\n",
               stderr);
    EndBySignal(SIGINT);
    std::_Exit(130);
}

// The terminal has hung up: leave as on a hangup signal.
void TerminalBackend::LostTerminal() {
    KeepBeforeEnd();
    RestoreModes();
    TellLastWords();
    EndBySignal(SIGHUP);
    std::_Exit(1);
}

}  // namespace con
