// The terminal backend's object, shared by its source files and nothing
// else: the state of one terminal held through ncursesw. Its parts live in
//   terminal.cpp          start, stop, the clock and the rate of presenting
//   terminalcells.cpp     glyphs, colours, the cell diff and the too-small notice
//   terminalkeys.cpp      the bytes read to the key decoder, resize, keys at the notice
//   terminalrestore.cpp   giving the terminal back: normal end, signals, hangup
// May use curses, the console's screen model, the key decoder and the signal
// module; curses is included only by these files, its KEY_* macros clash with
// the program's own.
#pragma once

#include <curses.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/backend.h"
#include "platform/keydecode.h"
#include "platform/screenpaint.h"

namespace con {

class TerminalBackend final : public Backend, private PaintSink {
public:
    // ---- Backend ----
    bool PollKey(int& key) override;
    int WaitKey(const ScreenState& screen) override;
    void Present(const ScreenState& screen, bool force) override { PresentNow(screen, force); }
    void Touched(const ScreenState& screen) override;
    int64_t Seconds() override;
    int VideoMode() override { return 3; }
    [[noreturn]] void Exit(int status, const ScreenState& screen) override;

    // ---- start and end (terminal.cpp, terminalrestore.cpp ) ----
    // False (with a message on stderr) when the terminal cannot be used.
    bool Start();
    // Gives the terminal its modes back, the last screen left visible.
    void Finish(const ScreenState& s);
    // Gives the terminal its modes back; safe to call more than once.
    void RestoreModes();
    void SetUnsavedQuery(bool (*unsaved)()) { unsaved_ = unsaved; }

private:
    // At most this often while the program works without waiting for a key.
    static constexpr int64_t PRESENT_INTERVAL_NS = 25'000'000;
    // The terminal itself is looked at no more often than this by PollKey.
    static constexpr int64_t CHECK_INTERVAL_NS = 1'000'000;
    // How long the rest of a key's bytes may take to arrive; an ESC with
    // nothing after it within this time is the Escape key.
    static constexpr int SEQUENCE_MS = 25;
    // Keys typed ahead are kept up to this many, as a keyboard buffer would.
    static constexpr size_t MAX_QUEUED_KEYS = 32;

    // ---- cells and colours (terminalcells.cpp) ----
    void BuildGlyphs();
    short PairFor(short fg, short bg);
    void ColoursFor(uint8_t attr, attr_t& a, short& pair);
    // ---- PaintSink: what the painter finds to send, through curses ----
    void Clear() override;
    void PutCell(int y, int x, Cell c) override;
    void PlaceCursor(int line, int column, bool visible) override;
    void Flush() override;
    void SetCursor(int visibility);
    bool TooSmall() const;
    void ShowTooSmall();
    void PresentNow(const ScreenState& s, bool force);
    // The screen as plain text with SGR colours, for after curses has ended.
    std::string Sgr(uint8_t attr) const;
    std::string PlainGlyph(uint8_t ch) const;
    void LeaveScreenVisible(const ScreenState& s, int rows) const;

    // ---- keys (terminalkeys.cpp) ----
    void LearnCharset();
    void Queue(int key);
    void DrainBytes(bool final);
    void NoticeKey(int key);
    void Resized();
    bool ReadInput(bool wait);
    bool TakeKey(int& key);

    // ---- signals and restore (terminalrestore.cpp ) ----
    bool Unsaved() const { return unsaved_ != nullptr && unsaved_(); }
    void AppendCapability(const char* cap);
    void HoldForSignals();
    [[noreturn]] void QuitFromNotice();
    [[noreturn]] void LostTerminal();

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

    ScreenPainter painter_;
    TerminalPalette palette_;
    int sentCursor_ = -1;  // curs_set value last sent
    bool tooSmall_ = false;
    bool dirty_ = false;
    unsigned touches_ = 0;
    int64_t lastPresentNs_ = 0;
    int64_t lastCheckNs_ = 0;

    std::deque<int> keys_;
    std::string bytes_;  // bytes read that are no whole key yet

    bool (*unsaved_)() = nullptr;
    // Ctrl-C was pressed once at the notice while something is unsaved: a
    // second one leaves.
    bool quitAsked_ = false;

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
