// The terminal's cells and colours: what each code page 437 byte shows as in
// the terminal's locale, the DOS attributes as curses colours, the cells and
// cursor the screen painter sends, the text of the too-small notice, and the
// last screen written as plain text at the end. Uses curses and the device's
// own state (platform/posix/terminaldevice.h).
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/posix/terminaldevice.h"
#include "platform/signals.h"

namespace con {
namespace {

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
// clang-format off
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
// clang-format on

// True when the locale can write wc as one narrow character.
bool Showable(wchar_t wc) {
    char buf[MB_LEN_MAX];
    std::mbstate_t state{};
    const size_t n = std::wcrtomb(buf, wc, &state);
    return n != static_cast<size_t>(-1) && n > 0 && wcwidth(wc) == 1;
}

}  // namespace

int BoxLines(uint8_t ch) {
    // clang-format off
    static constexpr uint8_t BOX_LINES[] = {
        3,  7,  7,  7,  6,  6,  7,  3,  6,  5,  5,  5,  6,                  // B3 .. BF
        9,  13, 14, 11, 12, 15, 11, 11, 9,  10, 13, 14, 11, 12, 15, 13,     // C0 .. CF
        13, 14, 14, 9,  9,  10, 10, 15, 15, 5,  10,                         // D0 .. DA
    };
    // clang-format on
    return ch >= 0xB3 && ch <= 0xDA ? BOX_LINES[ch - 0xB3] : 0;
}

void TerminalDevice::BuildGlyphs() {
    for (int ch = 0; ch < 256; ++ch) {
        const auto c = static_cast<uint8_t>(ch);
        const auto wc = static_cast<wchar_t>(CP437_UNICODE[ch]);
        acs_[ch] = 0;
        if (!utf8_ && BoxLines(c) != 0) {
            glyph_[ch] = 0;
            acs_[ch] = AcsForLines(BoxLines(c));
        } else if (Showable(wc)) {
            glyph_[ch] = wc;
        } else if (!utf8_ && AcsFor(c) != 0) {
            glyph_[ch] = 0;
            acs_[ch] = AcsFor(c);
        } else {
            glyph_[ch] = L'?';
        }
    }
}

short TerminalDevice::PairFor(short fg, short bg) {
    short& pair = pairs_[fg][bg];
    if (pair < 0) {
        if (nextPair_ < COLOR_PAIRS && nextPair_ < SHRT_MAX) {
            pair = static_cast<short>(nextPair_++);
            init_pair(pair, fg, bg);
        } else {
            pair = 0;  // out of pairs: the terminal's own colours
        }
    }
    return pair;
}

void TerminalDevice::ColoursFor(uint8_t attr, attr_t& a, short& pair) {
    const TerminalColour c = ColourOf(attr, palette_);
    a = (c.bold ? A_BOLD : A_NORMAL) | (c.reverse ? A_REVERSE : A_NORMAL);
    pair = palette_.colour ? PairFor(c.fg, c.bg) : 0;
}

void TerminalDevice::PutCell(int y, int x, Cell c) {
    attr_t a = A_NORMAL;
    short pair = 0;
    ColoursFor(c.attr, a, pair);
    if (glyph_[c.ch] != 0) {
        const wchar_t text[2] = {glyph_[c.ch], L'\0'};
        cchar_t cc;
        setcchar(&cc, text, a, pair, nullptr);
        mvwadd_wch(stdscr, y, x, &cc);
    } else {
        mvwaddch(stdscr, y, x, acs_[c.ch] | a | static_cast<chtype>(COLOR_PAIR(pair)));
    }
}

void TerminalDevice::Clear() {
    werase(stdscr);
    clearok(curscr, TRUE);
}

void TerminalDevice::PlaceCursor(int line, int column, bool visible) {
    if (visible) wmove(stdscr, line, column);
    SetCursor(visible ? 1 : 0);
}

void TerminalDevice::Flush() {
    wnoutrefresh(stdscr);
    doupdate();
}

bool TerminalDevice::TooSmall() const { return LINES < SCREEN_LINES || COLS < SCREEN_COLUMNS; }

void TerminalDevice::WindowSize(int& columns, int& lines) {
    columns = COLS;
    lines = LINES;
}

void TerminalDevice::SetCursor(int visibility) {
    if (visibility != sentCursor_) {
        curs_set(visibility);
        sentCursor_ = visibility;
    }
}

void TerminalDevice::BlankWindow() {
    werase(stdscr);
    SetCursor(0);
}

void TerminalDevice::WriteText(int line, int column, std::string_view text) {
    mvwaddnstr(stdscr, line, column, text.data(), static_cast<int>(text.size()));
}

std::string TerminalDevice::Sgr(uint8_t attr) const {
    const TerminalColour c = ColourOf(attr, palette_);
    char buf[32];
    if (!palette_.colour) {
        std::snprintf(buf, sizeof buf, "\x1b[0%s%sm", c.bold ? ";1" : "", c.reverse ? ";7" : "");
    } else if (c.fg >= 8) {
        std::snprintf(buf, sizeof buf, "\x1b[0;%d;%dm", 90 + c.fg - 8, 40 + c.bg);
    } else {
        std::snprintf(buf, sizeof buf, "\x1b[0;%s%d;%dm", c.bold ? "1;" : "", 30 + c.fg, 40 + c.bg);
    }
    return buf;
}

std::string TerminalDevice::PlainGlyph(uint8_t ch) const {
    if (glyph_[ch] != 0) {
        char buf[MB_LEN_MAX];
        std::mbstate_t state{};
        const size_t n = std::wcrtomb(buf, glyph_[ch], &state);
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
void TerminalDevice::LeaveScreenVisible(const ScreenState& s, int rows) const {
    std::string out = "\x1b[0m";
    for (int y = 0; y < SCREEN_LINES; ++y) {
        char pos[32];
        std::snprintf(pos, sizeof pos, "\x1b[%d;1H\x1b[0m\x1b[2K", y + 1);
        out += pos;
        int last = -1;
        for (int x = 0; x < SCREEN_COLUMNS; ++x) {
            const Cell c = s.cells[y][x];
            if (c.attr != last) {
                out += Sgr(c.attr);
                last = c.attr;
            }
            out += PlainGlyph(c.ch);
        }
    }
    out += "\x1b[0m";
    if (rows > SCREEN_LINES) out += "\x1b[26;1H\x1b[J";  // a taller terminal: nothing old below
    char pos[32];
    const int x = s.cursorX >= 1 && s.cursorX <= SCREEN_COLUMNS ? s.cursorX : 1;
    const int y = s.cursorY >= 1 && s.cursorY <= SCREEN_LINES ? s.cursorY : SCREEN_LINES;
    std::snprintf(pos, sizeof pos, "\x1b[%d;%dH\x1b[?25h", y, x);
    out += pos;
    WriteAllRaw(STDOUT_FILENO, out.data(), out.size());
}

}  // namespace con
