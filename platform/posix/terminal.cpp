// The terminal as the console's device: the 80 x 25 screen shown in a real
// terminal through ncursesw, keys read from it and turned into the program's
// codes. This file starts it and reads the clock; the object and its other
// parts are described in platform/posix/terminaldevice.h. Uses curses, the
// terminal check and the signal module.
#include <langinfo.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/terminalcheck.h"
#include "platform/posix/terminaldevice.h"
#include "platform/signals.h"

namespace con {
namespace {

// The one terminal of the process; static, so that it outlives every use.
TerminalDevice CurrentTerminal;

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

int64_t TerminalDevice::NowNs() { return CoarseNowNs(); }

bool TerminalDevice::Open() {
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
    sentCursor_ = -1;
    bytes_.clear();
    HoldForSignals();
    return true;
}

}  // namespace con

os::ConsoleDevice& os::SystemConsole() { return con::CurrentTerminal; }
