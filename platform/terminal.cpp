// The terminal backend: the 80 x 25 screen model shown in a real terminal
// through ncursesw, keys read from it and turned into the program's codes.
// curses is included only here: its KEY_* macros clash with the program's own.
#include "platform/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keydecode.h"
#include "platform/signals.h"
#include "platform/terminal_check.h"

namespace con {
namespace {

// At most this often while the program works without waiting for a key.
constexpr int64_t kPresentIntervalNs = 25'000'000;
// The terminal itself is looked at no more often than this by PollKey.
constexpr int64_t kCheckIntervalNs = 1'000'000;
// How long the rest of an escape sequence may take to arrive.
constexpr int kSequenceMs = 25;
// Keys typed ahead are kept up to this many, as a keyboard buffer would.
constexpr size_t kMaxQueuedKeys = 32;

SCREEN* g_term = nullptr;
bool g_active = false;  // curses owns the terminal
bool g_utf8 = false;
bool g_colour = false;
bool g_brightColours = false;  // 16 colours: bright foregrounds need no bold
short g_pairs[16][8];
int g_nextPair = 1;

// What each code page 437 byte shows as: a character, or (0) the line-drawing
// character in g_acs for locales that cannot show the box characters.
wchar_t g_glyph[256];
chtype g_acs[256];

Cell g_sent[kLines][kColumns];
bool g_sentValid = false;
int g_sentCursor = -1;  // curs_set value last sent
bool g_tooSmall = false;
bool g_dirty = false;
unsigned g_touches = 0;
int64_t g_lastPresentNs = 0;
int64_t g_lastCheckNs = 0;

std::deque<int> g_keys;
std::string g_bytes;  // the undecoded rest of an escape sequence

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// ---- characters and colours ----

// Lines of a box character: 1 up, 2 down, 4 left, 8 right (0: none).
int BoxLines(uint8_t ch) {
    static constexpr uint8_t kBoxLines[] = {
        3,  7,  7,  7,  6,  6,  7,  3,  6,  5,  5,  5,  6,                  // B3 .. BF
        9,  13, 14, 11, 12, 15, 11, 11, 9,  10, 13, 14, 11, 12, 15, 13,     // C0 .. CF
        13, 14, 14, 9,  9,  10, 10, 15, 15, 5,  10,                         // D0 .. DA
    };
    return ch >= 0xB3 && ch <= 0xDA ? kBoxLines[ch - 0xB3] : 0;
}

chtype AcsForLines(int lines) {
    switch (lines) {
        case 3: return ACS_VLINE;
        case 12: return ACS_HLINE;
        case 10: return ACS_ULCORNER;
        case 6: return ACS_URCORNER;
        case 9: return ACS_LLCORNER;
        case 5: return ACS_LRCORNER;
        case 11: return ACS_LTEE;
        case 7: return ACS_RTEE;
        case 14: return ACS_TTEE;
        case 13: return ACS_BTEE;
        default: return ACS_PLUS;
    }
}

// Line-drawing stand-ins for characters a locale may not have.
chtype AcsFor(uint8_t ch) {
    switch (ch) {
        case 0xB0: case 0xB1: case 0xB2: return ACS_CKBOARD;
        case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: return ACS_BLOCK;
        case 0xF9: case 0xFA: case 0xFE: case 0x07: return ACS_BULLET;
        case 0xF1: return ACS_PLMINUS;
        case 0xF8: return ACS_DEGREE;
        case 0xF2: return ACS_GEQUAL;
        case 0xF3: return ACS_LEQUAL;
        case 0xE3: return ACS_PI;
        case 0x9C: return ACS_STERLING;
        case 0x04: return ACS_DIAMOND;
        case 0x18: case 0x1E: return ACS_UARROW;
        case 0x19: case 0x1F: return ACS_DARROW;
        case 0x1A: case 0x10: return ACS_RARROW;
        case 0x1B: case 0x11: return ACS_LARROW;
        default: return 0;
    }
}

// True when the locale can write wc as one narrow character.
bool Showable(wchar_t wc) {
    char buf[MB_LEN_MAX];
    std::mbstate_t state{};
    const size_t n = std::wcrtomb(buf, wc, &state);
    return n != static_cast<size_t>(-1) && n > 0 && wcwidth(wc) == 1;
}

void BuildGlyphs() {
    for (int ch = 0; ch < 256; ++ch) {
        const auto c = static_cast<uint8_t>(ch);
        const auto wc = static_cast<wchar_t>(kCp437Unicode[ch]);
        g_acs[ch] = 0;
        if (!g_utf8 && BoxLines(c) != 0) {
            g_glyph[ch] = 0;
            g_acs[ch] = AcsForLines(BoxLines(c));
        } else if (Showable(wc)) {
            g_glyph[ch] = wc;
        } else if (!g_utf8 && AcsFor(c) != 0) {
            g_glyph[ch] = 0;
            g_acs[ch] = AcsFor(c);
        } else {
            g_glyph[ch] = L'?';
        }
    }
}

// The DOS palette has blue in bit 0 and red in bit 2; curses the other way round.
short SwapRedBlue(int c) { return static_cast<short>((c & 2) | ((c & 1) << 2) | ((c & 4) >> 2)); }

short PairFor(short fg, short bg) {
    short& pair = g_pairs[fg][bg];
    if (pair < 0) {
        if (g_nextPair < COLOR_PAIRS && g_nextPair < SHRT_MAX) {
            pair = static_cast<short>(g_nextPair++);
            init_pair(pair, fg, bg);
        } else {
            pair = 0;  // out of pairs: the terminal's own colours
        }
    }
    return pair;
}

void ColoursFor(uint8_t attr, attr_t& a, short& pair) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;  // the blink bit is not shown
    if (!g_colour) {
        a = (bg != 0 ? A_REVERSE : A_NORMAL) | ((fg & 8) != 0 ? A_BOLD : A_NORMAL);
        pair = 0;
        return;
    }
    const bool bright = (fg & 8) != 0;
    const auto cfg = static_cast<short>(SwapRedBlue(fg & 7) + (bright && g_brightColours ? 8 : 0));
    a = bright && !g_brightColours ? A_BOLD : A_NORMAL;
    pair = PairFor(cfg, SwapRedBlue(bg));
}

void DrawCell(int y, int x, Cell c) {
    attr_t a = A_NORMAL;
    short pair = 0;
    ColoursFor(c.attr, a, pair);
    if (g_glyph[c.ch] != 0) {
        const wchar_t text[2] = {g_glyph[c.ch], L'\0'};
        cchar_t cc;
        setcchar(&cc, text, a, pair, nullptr);
        mvwadd_wch(stdscr, y, x, &cc);
    } else {
        mvwaddch(stdscr, y, x, g_acs[c.ch] | a | static_cast<chtype>(COLOR_PAIR(pair)));
    }
}

// ---- the screen ----

bool TooSmall() { return LINES < kLines || COLS < kColumns; }

void SetCursor(int visibility) {
    if (visibility != g_sentCursor) {
        curs_set(visibility);
        g_sentCursor = visibility;
    }
}

bool (*g_unsaved)() = nullptr;
// Ctrl-C was pressed once at the notice while something is unsaved: a second
// one leaves.
bool g_quitAsked = false;

bool Unsaved() { return g_unsaved != nullptr && g_unsaved(); }

// The notice shown instead of the screen while the window is too small. It
// says how to leave; with unsaved rows leaving takes Ctrl-C twice.
void ShowTooSmall() {
    werase(stdscr);
    SetCursor(0);
    char size[64];
    std::snprintf(size, sizeof size, "(now %d x %d)", COLS, LINES);
    const char* text[6] = {"radlot needs a terminal of at least 80 x 25", size, ""};
    int n = 3;
    if (!Unsaved()) {
        text[n++] = "Make the window larger to go on,";
        text[n++] = "or press Ctrl-C to quit.";
    } else if (!g_quitAsked) {
        text[n++] = "Make the window larger to go on.";
        text[n++] = "The rows are not saved:";
        text[n++] = "Ctrl-C twice quits without saving them.";
    } else {
        text[n++] = "Press Ctrl-C again to quit";
        text[n++] = "WITHOUT saving the rows.";
        text[n++] = "Any other key goes back.";
    }
    const int top = (LINES - n) / 2 > 0 ? (LINES - n) / 2 : 0;
    for (int i = 0; i < n && top + i < LINES; ++i) {
        const int len = static_cast<int>(std::strlen(text[i]));
        const int x = COLS > len ? (COLS - len) / 2 : 0;
        mvwaddnstr(stdscr, top + i, x, text[i], COLS);
    }
    wnoutrefresh(stdscr);
    doupdate();
}

[[noreturn]] void QuitFromNotice();

// A key typed while the screen cannot be shown: the user cannot see what it
// would do, so it is dropped. Only Ctrl-C means something here.
void NoticeKey(int key) {
    if (key == 3 && (g_quitAsked || !Unsaved())) QuitFromNotice();
    const bool asked = key == 3;
    if (asked != g_quitAsked) {
        g_quitAsked = asked;
        ShowTooSmall();
    }
}

void PresentNow(const ScreenState& s, bool force) {
    if (!g_active) return;
    g_dirty = false;
    g_lastPresentNs = NowNs();
    if (TooSmall()) {
        if (!g_tooSmall) {
            // Keys typed ahead are not kept for a screen the user no longer sees.
            g_keys.clear();
            g_quitAsked = false;
        }
        if (!g_tooSmall || force) ShowTooSmall();
        g_tooSmall = true;
        g_sentValid = false;
        return;
    }
    if (g_tooSmall || !g_sentValid) force = true;
    g_tooSmall = false;
    g_quitAsked = false;
    if (force) {
        werase(stdscr);
        clearok(curscr, TRUE);
    }
    for (int y = 0; y < kLines; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const Cell c = s.cells[y][x];
            Cell& sent = g_sent[y][x];
            if (force || c.ch != sent.ch || c.attr != sent.attr) {
                DrawCell(y, x, c);
                sent = c;
            }
        }
    g_sentValid = true;
    if (s.cursorVisible && s.cursorX >= 1 && s.cursorX <= kColumns && s.cursorY >= 1 &&
        s.cursorY <= kLines) {
        wmove(stdscr, s.cursorY - 1, s.cursorX - 1);
        SetCursor(1);
    } else {
        SetCursor(0);
    }
    wnoutrefresh(stdscr);
    doupdate();
}

// ---- keys ----

void Queue(int key) {
    if (key < 0) return;
    if (g_active && TooSmall()) {
        NoticeKey(key);
        return;
    }
    if (g_keys.size() < kMaxQueuedKeys) g_keys.push_back(key);
}

// Decodes what can be decoded of the pending escape-sequence bytes; final:
// nothing more is coming for them.
void DrainBytes(bool final) {
    while (!g_bytes.empty()) {
        const DecodedKey d = DecodeKey(g_bytes, final);
        if (d.used == 0) break;
        Queue(d.key);
        g_bytes.erase(0, d.used);
    }
}

int CursesKey(wint_t k) {
    if (k >= static_cast<wint_t>(KEY_F(1)) && k <= static_cast<wint_t>(KEY_F(10)))
        return Extended(SCAN_F1 + static_cast<int>(k - KEY_F(1)));
    switch (k) {
        case KEY_UP: return Extended(SCAN_UP);
        case KEY_DOWN: return Extended(SCAN_DOWN);
        case KEY_LEFT: return Extended(SCAN_LEFT);
        case KEY_RIGHT: return Extended(SCAN_RIGHT);
        case KEY_PPAGE: case KEY_A3: return Extended(SCAN_PGUP);
        case KEY_NPAGE: case KEY_C3: return Extended(SCAN_PGDN);
        case KEY_HOME: case KEY_A1: case KEY_FIND: return Extended(SCAN_HOME);
        case KEY_END: case KEY_C1: case KEY_SELECT: return Extended(SCAN_END);
        case KEY_IC: return Extended(SCAN_INS);
        case KEY_DC: return Extended(SCAN_DEL);
        case KEY_ENTER: return 13;
        case KEY_BACKSPACE: return 8;
        default: return -1;  // keys the DOS keyboard has not, or shifted ones
    }
}

void HoldForSignals();

void Resized() {
    // curses has already taken the new size; everything goes out again.
    HoldForSignals();
    PresentNow(Screen(), true);
}

// The terminal has hung up: leave as on a hangup signal.
[[noreturn]] void LostTerminal();

// Reads one thing from the terminal: a character, a curses key or a timeout.
// wait: block until something comes. False when nothing was there.
bool ReadInput(bool wait) {
    int timeoutMs = wait ? -1 : 0;
    if (!g_bytes.empty()) timeoutMs = g_bytes == "\x1b" ? 0 : kSequenceMs;
    wtimeout(stdscr, timeoutMs);
    wint_t wch = 0;
    const int r = wget_wch(stdscr, &wch);
    if (r == ERR) {
        if (!g_bytes.empty()) {
            DrainBytes(true);
            return true;
        }
        if (wait) {
            // Interrupted, or the terminal is gone: a hung-up terminal would
            // otherwise make this loop spin.
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) LostTerminal();
        }
        return false;
    }
    if (r == KEY_CODE_YES) {
        if (g_bytes == "\x1b" && wch != static_cast<wint_t>(KEY_RESIZE)) {
            g_bytes.clear();  // ESC with a key curses decoded: Alt with it, no key
            return true;
        }
        DrainBytes(true);
        if (wch == static_cast<wint_t>(KEY_RESIZE))
            Resized();
        else
            Queue(CursesKey(wch));
        return true;
    }
    if (g_bytes.empty() && wch != 0x1B) {
        Queue(CharKey(static_cast<char32_t>(wch)));
        return true;
    }
    if (wch < 0x80) {
        g_bytes += static_cast<char>(wch);
        DrainBytes(false);
    } else if (g_bytes == "\x1b") {
        g_bytes.clear();  // Alt with a letter such as å: no key
    } else {
        DrainBytes(true);
        Queue(CharKey(static_cast<char32_t>(wch)));
    }
    return true;
}

bool TakeKey(int& key) {
    if (g_tooSmall || g_keys.empty()) return false;
    key = g_keys.front();
    g_keys.pop_front();
    return true;
}

// ---- the ends ----

// Gives the terminal its modes back; safe to call more than once.
void RestoreModes() {
    if (!g_active) return;
    g_active = false;
    endwin();
    ReleaseTerminal();
}

// The terminal's modes before the program changed them, for a signal to put back.
termios g_startModes{};
bool g_haveStartModes = false;
std::string g_reset;

// Appends a terminfo string, its padding ("$<5>") left out: a handler writes
// the bytes as they are.
void AppendCapability(const char* cap) {
    if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
    for (const char* p = cap; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close != nullptr) {
                p = close;
                continue;
            }
        }
        g_reset += *p;
    }
}

// What a signal that ends the program writes to give the terminal back, made
// here where curses may be used: keypad off, colours and attributes reset,
// the cursor shown at the bottom left, the alternate screen left. Made again
// after a resize, since the bottom line moves.
void HoldForSignals() {
    if (!g_haveStartModes) return;
    g_reset.clear();
    AppendCapability(tigetstr("rmkx"));  // keypad off
    AppendCapability(tigetstr("op"));    // the terminal's own colours
    AppendCapability(tigetstr("sgr0"));  // attributes off
    AppendCapability(tigetstr("cnorm"));  // the cursor shown
    const char* cup = tigetstr("cup");
    if (cup != nullptr && cup != reinterpret_cast<const char*>(-1) && LINES > 0)
        AppendCapability(tiparm(cup, LINES - 1, 0));
    AppendCapability(tigetstr("rmcup"));  // off the alternate screen
    HoldTerminal(STDOUT_FILENO, g_startModes, g_reset.data(), g_reset.size());
}

void RestoreAtExit() { RestoreModes(); }

void WriteAll(const std::string& s) {
    const char* p = s.data();
    size_t left = s.size();
    while (left > 0) {
        const ssize_t n = write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

std::string Sgr(uint8_t attr) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    char buf[32];
    if (!g_colour) {
        std::snprintf(buf, sizeof buf, "\x1b[0%s%sm", (fg & 8) != 0 ? ";1" : "", bg != 0 ? ";7" : "");
    } else if ((fg & 8) != 0 && g_brightColours) {
        std::snprintf(buf, sizeof buf, "\x1b[0;%d;%dm", 90 + SwapRedBlue(fg & 7), 40 + SwapRedBlue(bg));
    } else {
        std::snprintf(buf, sizeof buf, "\x1b[0;%s%d;%dm", (fg & 8) != 0 ? "1;" : "", 30 + SwapRedBlue(fg & 7),
                      40 + SwapRedBlue(bg));
    }
    return buf;
}

std::string PlainGlyph(uint8_t ch) {
    if (g_glyph[ch] != 0) {
        char buf[MB_LEN_MAX];
        std::mbstate_t state{};
        const size_t n = std::wcrtomb(buf, g_glyph[ch], &state);
        if (n != static_cast<size_t>(-1) && n > 0) return std::string(buf, n);
        return "?";
    }
    switch (BoxLines(ch)) {
        case 0: return "#";
        case 3: return "|";
        case 12: return "-";
        default: return "+";
    }
}

// curses may have left the alternate screen: the last screen is written once
// more as plain text, so that it stays visible after the program as it would
// on DOS, and the cursor goes where the program left it for the prompt.
void LeaveScreenVisible(const ScreenState& s, int rows) {
    std::string out = "\x1b[0m";
    for (int y = 0; y < kLines; ++y) {
        char pos[32];
        std::snprintf(pos, sizeof pos, "\x1b[%d;1H\x1b[0m\x1b[2K", y + 1);
        out += pos;
        int last = -1;
        for (int x = 0; x < kColumns; ++x) {
            const Cell c = s.cells[y][x];
            if (c.attr != last) {
                out += Sgr(c.attr);
                last = c.attr;
            }
            out += PlainGlyph(c.ch);
        }
    }
    out += "\x1b[0m";
    if (rows > kLines) out += "\x1b[26;1H\x1b[J";  // a taller terminal: nothing old below
    char pos[32];
    const int x = s.cursorX >= 1 && s.cursorX <= kColumns ? s.cursorX : 1;
    const int y = s.cursorY >= 1 && s.cursorY <= kLines ? s.cursorY : kLines;
    std::snprintf(pos, sizeof pos, "\x1b[%d;%dH\x1b[?25h", y, x);
    out += pos;
    WriteAll(out);
}

void Finish(const ScreenState& s) {
    if (!g_active) return;
    const int rows = LINES;
    const bool fits = !TooSmall();
    RestoreModes();
    std::fflush(stdout);
    if (fits) LeaveScreenVisible(s, rows);
}

// Ctrl-C at the notice: the terminal is given back and the program ends as
// interrupted (status 130 in the shell), so that a script that started it
// stops too.
void QuitFromNotice() {
    const bool unsaved = Unsaved();
    RestoreModes();
    std::fputs(unsaved ? "radlot: ended with Ctrl-C; the rows were not saved\n" : "radlot: ended with Ctrl-C\n",
               stderr);
    signal(SIGINT, SIG_DFL);
    raise(SIGINT);
    std::_Exit(130);
}

void LostTerminal() {
    RestoreModes();
    signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);
    std::_Exit(1);
}

// ---- the backend ----

class TerminalBackend : public Backend {
public:
    bool PollKey(int& key) override {
        const int64_t now = NowNs();
        if (g_dirty && now - g_lastPresentNs >= kPresentIntervalNs) PresentNow(Screen(), false);
        if (TakeKey(key)) return true;
        if (g_bytes.empty() && now - g_lastCheckNs < kCheckIntervalNs) return false;
        g_lastCheckNs = now;
        // Everything the terminal has ready, but never waiting for more.
        for (int i = 0; i < 64 && g_keys.empty(); ++i)
            if (!ReadInput(false) && g_bytes.empty()) break;
        return TakeKey(key);
    }

    int WaitKey(const ScreenState& screen) override {
        PresentNow(screen, false);
        int key = 0;
        while (!TakeKey(key)) ReadInput(true);
        return key;
    }

    void Present(const ScreenState& screen, bool force) override { PresentNow(screen, force); }

    void Touched(const ScreenState& screen) override {
        g_dirty = true;
        // Work that never asks for keys still shows, at a bounded rate.
        if ((++g_touches & 255u) == 0 && NowNs() - g_lastPresentNs >= kPresentIntervalNs)
            PresentNow(screen, false);
    }

    int64_t Seconds() override { return static_cast<int64_t>(time(nullptr)); }
    int VideoMode() override { return 3; }

    [[noreturn]] void Exit(int status, const ScreenState& screen) override {
        Finish(screen);
        std::exit(status);
    }
};

}  // namespace

Backend* StartTerminal() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        std::fputs("radlot: standard input and output must be a terminal\n", stderr);
        return nullptr;
    }
    std::setlocale(LC_ALL, "");
    g_utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Before curses starts, so that it leaves SIGINT and SIGTERM to these.
    InstallSignalHandlers();
    g_haveStartModes = tcgetattr(STDOUT_FILENO, &g_startModes) == 0;
    if (CheckTerminal(STDOUT_FILENO) == TerminalKind::NO_CURSOR_MOVES) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr,
                     "radlot: the terminal type \"%s\" cannot place the cursor; radlot needs a\n"
                     "full-screen terminal (such as xterm, screen or linux) of at least 80 x 25\n",
                     term != nullptr ? term : "");
        return nullptr;
    }
    g_term = newterm(nullptr, stdout, stdin);
    if (g_term == nullptr) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "radlot: cannot use the terminal type \"%s\"\n", term != nullptr ? term : "");
        return nullptr;
    }
    set_term(g_term);
    g_active = true;
    static bool atExitSet = false;
    if (!atExitSet) atExitSet = std::atexit(RestoreAtExit) == 0;

    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(kSequenceMs);
    if (has_colors() && start_color() == OK && COLORS >= 8) {
        g_colour = true;
        g_brightColours = COLORS >= 16;
    }
    for (auto& line : g_pairs)
        for (short& p : line) p = -1;
    g_nextPair = 1;
    BuildGlyphs();
    g_sentValid = false;
    g_sentCursor = -1;
    g_keys.clear();
    g_bytes.clear();
    HoldForSignals();
    ResetScreen(0x07);
    static TerminalBackend backend;
    return &backend;
}

void StopTerminal() { Finish(Screen()); }

void SetUnsavedQuery(bool (*unsaved)()) { g_unsaved = unsaved; }

}  // namespace con
