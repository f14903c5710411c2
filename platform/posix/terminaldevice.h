// The terminal as the console's device (platform/consoledevice.h), shared by
// its source files and nothing else: the state of one terminal held through
// ncursesw. Its parts live in
//   terminal.cpp          start and the clock
//   terminalcells.cpp     glyphs, colours, the cells and the notice's text
//   terminalkeys.cpp      the bytes read to the key decoder, a resize, a hangup
//   terminalrestore.cpp   giving the terminal back: normal end, signals, hangup
// May use curses, the key decoder and the signal module; curses is included
// only by these files, its KEY_* macros clash with the program's own.
#pragma once

#include <curses.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/consoledevice.h"
#include "platform/keydecode.h"
#include "platform/screenpaint.h"

namespace con {

class TerminalDevice final : public os::ConsoleDevice {
public:
    // ---- start and end (terminal.cpp, terminalrestore.cpp) ----
    bool Open() override;
    bool Active() const override { return active_; }
    void Leave(const ScreenState* last) override;
    void Restore() override;
    [[noreturn]] void End(os::ConsoleEnd why) override;

    // ---- the window and the notice (terminalcells.cpp) ----
    void WindowSize(int& columns, int& lines) override;
    bool TooSmall() const override;
    void BlankWindow() override;
    void WriteText(int line, int column, std::string_view text) override;
    const char* WindowName() const override { return "terminal"; }

    // ---- keys (terminalkeys.cpp) ----
    os::ConsoleInput Read(bool wait, std::vector<int>& keys) override;

    // ---- the clock (terminal.cpp) ----
    int64_t NowNs() override;
    int64_t PresentIntervalNs() const override { return PRESENT_INTERVAL_NS; }

    // ---- PaintSink: what the painter finds to send, through curses ----
    void Clear() override;
    void PutCell(int y, int x, Cell c) override;
    void PlaceCursor(int line, int column, bool visible) override;
    void Flush() override;

private:
    // At most this often while the program works without waiting for a key.
    static constexpr int64_t PRESENT_INTERVAL_NS = 25'000'000;
    // The terminal itself is looked at no more often than this when nothing
    // is waited for.
    static constexpr int64_t CHECK_INTERVAL_NS = 1'000'000;
    // How long the rest of a key's bytes may take to arrive; an ESC with
    // nothing after it within this time is the Escape key.
    static constexpr int SEQUENCE_MS = 25;

    // ---- cells and colours (terminalcells.cpp) ----
    void BuildGlyphs();
    short PairFor(short fg, short bg);
    void ColoursFor(uint8_t attr, attr_t& a, short& pair);
    void SetCursor(int visibility);
    // The screen as plain text with SGR colours, for after curses has ended.
    std::string Sgr(uint8_t attr) const;
    std::string PlainGlyph(uint8_t ch) const;
    void LeaveScreenVisible(const ScreenState& s, int rows) const;

    // ---- keys (terminalkeys.cpp) ----
    void LearnCharset();
    void DrainBytes(bool final, std::vector<int>& keys);
    bool ReadOne(bool wait, std::vector<int>& keys, os::ConsoleInput& in);

    // ---- signals and restore (terminalrestore.cpp) ----
    void AppendCapability(const char* cap);
    void HoldForSignals();

    SCREEN* term_ = nullptr;
    bool active_ = false;  // curses owns the terminal
    bool utf8_ = false;
    ByteCharset charset_;  // the typed characters outside UTF-8 locales
    short pairs_[16][8] = {};
    int nextPair_ = 1;

    // What each code page 437 byte shows as: a character, or (0) the
    // line-drawing character in acs_ for locales that cannot show the box
    // characters.
    wchar_t glyph_[256] = {};
    chtype acs_[256] = {};

    TerminalPalette palette_;
    int sentCursor_ = -1;  // curs_set value last sent
    int64_t lastCheckNs_ = 0;

    std::string bytes_;  // bytes read that are no whole key yet

    // The terminal's modes before the program changed them, and the bytes
    // that take it out of the program's screen, for a signal to put back
    // (handed to the signal module, which keeps its own copy).
    termios startModes_{};
    bool haveStartModes_ = false;
    std::string reset_;
};

// Nanoseconds of a monotonic clock that is cheap to read (coarse where the
// system has one).
int64_t CoarseNowNs();
// Lines of a box character: 1 up, 2 down, 4 left, 8 right (0: none).
int BoxLines(uint8_t ch);

}  // namespace con
