// The terminal backend: the 80 x 25 screen model shown in a real terminal
// through ncursesw, keys read from it and turned into the program's codes.
// This file starts and stops it and paces the presenting of the screen; the
// object and its other parts are described in platform/posix/terminalbackend.h.
// Uses curses, the console's screen model, the terminal check and the signal
// module.
#include "platform/terminal.h"

#include <langinfo.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/posix/terminalbackend.h"
#include "platform/posix/terminalcheck.h"
#include "platform/signals.h"

namespace con {
namespace {

// The one terminal of the process; static, so that it outlives every use.
TerminalBackend CurrentTerminal;

void RestoreAtExit() { CurrentTerminal.RestoreModes(); }

}  // namespace

int64_t CoarseNowNs() {
    timespec ts{};
#ifdef CLOCK_MONOTONIC_COARSE
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);  // Linux: cheap, a few ms coarse
#else
    clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void TerminalBackend::Touched(const ScreenState& screen) {
    dirty_ = true;
    // Work that never asks for keys still shows, at a bounded rate.
    if ((++touches_ & 255u) == 0 && CoarseNowNs() - lastPresentNs_ >= PRESENT_INTERVAL_NS) PresentNow(screen, false);
}

int64_t TerminalBackend::Seconds() { return static_cast<int64_t>(time(nullptr)); }

bool TerminalBackend::Start() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        std::fputs("radlot: standard input and output must be a terminal\n", stderr);
        return false;
    }
    std::setlocale(LC_ALL, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Before curses starts, so that it leaves SIGINT and SIGTERM to these.
    InstallSignalHandlers();
    haveStartModes_ = tcgetattr(STDOUT_FILENO, &startModes_) == 0;
    if (CheckTerminal(STDOUT_FILENO) == TerminalKind::NO_CURSOR_MOVES) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr,
                     "radlot: the terminal type \"%s\" cannot place the cursor; radlot needs a\n"
                     "full-screen terminal (such as xterm, screen or linux) of at least 80 x 25\n",
                     term != nullptr ? term : "");
        return false;
    }
    term_ = newterm(nullptr, stdout, stdin);
    if (term_ == nullptr) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "radlot: cannot use the terminal type \"%s\"\n", term != nullptr ? term : "");
        return false;
    }
    set_term(term_);
    active_ = true;
    static bool AtExitSet = false;
    if (!AtExitSet) AtExitSet = std::atexit(RestoreAtExit) == 0;

    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // The keypad off: curses translates no key, and the terminal stays in (or
    // is put back into) its normal cursor and keypad modes. Every byte read
    // (all eight bits, as the terminal's modes give them) goes to the key
    // decoder.
    keypad(stdscr, FALSE);
    LearnCharset();
    palette_ = TerminalPalette{false, false};
    if (has_colors() && start_color() == OK && COLORS >= 8) palette_ = TerminalPalette{true, COLORS >= 16};
    for (auto& line : pairs_)
        for (short& p : line) p = -1;
    nextPair_ = 1;
    BuildGlyphs();
    painter_.Forget();
    sentCursor_ = -1;
    keys_.clear();
    bytes_.clear();
    HoldForSignals();
    ResetScreen(0x07);
    return true;
}

Backend* StartTerminal() { return CurrentTerminal.Start() ? &CurrentTerminal : nullptr; }

void StopTerminal() { CurrentTerminal.Finish(Screen()); }

void SetUnsavedQuery(bool (*unsaved)()) { CurrentTerminal.SetUnsavedQuery(unsaved); }

}  // namespace con
