// The Windows console backend: the 80 x 25 screen model written as cells to
// a console screen buffer of its own (WriteConsoleOutputW, code page 437 as
// Unicode, the 16 colours as the console's own attributes, which are the
// DOS ones), keys read as key events (ReadConsoleInputW, on a thread of their
// own, so that a long scan that looks for ESC never calls the console's host)
// and turned into the program's codes (platform/winkeys), the window and
// buffer set to 80 x 25 at start and the user's own screen buffer, window and
// modes given back at the end, with the last screen written into it as the
// terminal leaves it in the terminal (a system-error box stays seen). It is
// the console's device on Windows (platform/consoledevice.h): the live
// console above it answers the terminal's calls, so the entry point is the
// same on every system. Uses the console API, the key mapping and the signal
// module.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/consoledevice.h"
#include "platform/cp437.h"
#include "platform/signals.h"
#include "platform/windows/winkeys.h"

namespace con {
namespace {

// Windows ends a process on Ctrl-C with this status; the program does the same.
constexpr UINT INTERRUPTED_STATUS = 0xC000013A;

class WinConsole final : public os::ConsoleDevice {
public:
    bool Open() override;
    bool Active() const override { return active_ != 0; }
    // Gives the console back; with `last`, that screen stays seen in the
    // user's own screen buffer (where the window can show it whole).
    void Leave(const ScreenState* last) override;
    // Gives the user's screen buffer, window and modes back; safe to call more
    // than once, and from the thread of a console event. What is written
    // afterwards comes below the program's screen, never over it.
    void Restore() override { GiveBack(nullptr); }
    bool ScreenStays() const override { return follows_; }
    [[noreturn]] void End(os::ConsoleEnd why) override;

    void WindowSize(int& columns, int& lines) override;
    bool TooSmall() const override { return tooSmallWindow_; }
    void BlankWindow() override;
    void WriteText(int line, int column, std::string_view text) override;
    const char* WindowName() const override { return "console window"; }

    os::ConsoleInput Read(bool wait, std::vector<int>& keys) override;

    int64_t NowNs() override { return static_cast<int64_t>(GetTickCount64()) * 1'000'000; }
    // Each present is a call to the console's host, which costs far more than
    // a terminal's write (more again under Wine): half as often.
    int64_t PresentIntervalNs() const override { return 50'000'000; }

    // ---- PaintSink: the cells that changed, written as whole lines ----
    void Clear() override {}
    void PutCell(int line, int column, Cell cell) override;
    void PlaceCursor(int line, int column, bool visible) override;
    void Flush() override;

private:
    // A key held down comes at most this many times from one event, and the
    // reading thread keeps at most this many keys the program has not taken.
    static constexpr WORD MAX_REPEAT = 32;
    static constexpr size_t MAX_READ_AHEAD = 128;

    // Gives the console back once (false when it was already given back);
    // with `last`, that screen stays seen.
    bool GiveBack(const ScreenState* last);
    void LeaveScreenVisible(const ScreenState& s);
    void LearnSize();
    void FitScreen();
    static DWORD WINAPI ReadLoop(void* self);

    HANDLE in_ = INVALID_HANDLE_VALUE;
    HANDLE out_ = INVALID_HANDLE_VALUE;     // the user's screen buffer
    HANDLE screen_ = INVALID_HANDLE_VALUE;  // the program's own
    DWORD inMode_ = 0;
    DWORD outMode_ = 0;
    CONSOLE_SCREEN_BUFFER_INFO startInfo_{};
    CONSOLE_CURSOR_INFO startCursor_{25, TRUE};
    // The standard output is whatever buffer the console shows, not the
    // user's own (Wine's console): the user's buffer cannot be shown again,
    // and the program's stays when it ends.
    bool follows_ = false;
    volatile LONG active_ = 0;

    CHAR_INFO sent_[SCREEN_LINES][SCREEN_COLUMNS] = {};
    int top_ = SCREEN_LINES;  // the lines changed since the last flush
    int bottom_ = -1;
    // The cursor as the painter placed it last (0-based), and as sent.
    int cursorLine_ = -1, cursorColumn_ = -1;
    bool cursorWanted_ = false;
    int sentCursorX_ = -1, sentCursorY_ = -1;
    DWORD sentCursorSize_ = 0;
    int sentCursorVisible_ = -1;
    bool tooSmallWindow_ = false;  // the window, as last told, cannot show the screen
    COORD noticeOrigin_{0, 0};     // the window's top left while the notice shows
    // What the reading thread has read and the program not yet taken.
    CRITICAL_SECTION inputLock_{};
    HANDLE inputReady_ = nullptr;  // set while there is something to take
    volatile LONG hasInput_ = 0;
    std::vector<int> readKeys_;
    bool resized_ = false;
    bool lost_ = false;  // the console is gone
    bool reading_ = false;
};

WinConsole CurrentConsole;

void RestoreForEvent() { CurrentConsole.Restore(); }

WORD AttributeOf(uint8_t attr) {
    // The DOS attribute bits (blue, green, red, intensity; the same for the
    // background) are the console's; blink has no place and is left out.
    return static_cast<WORD>(attr & 0x7F);
}

}  // namespace

bool WinConsole::Open() {
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    if (GetConsoleMode(in_, &inMode_) == 0 || GetConsoleMode(out_, &outMode_) == 0 ||
        GetConsoleScreenBufferInfo(out_, &startInfo_) == 0) {
        std::fputs("radlot: standard input and output must be a console window\n", stderr);
        return false;
    }
    if (GetConsoleCursorInfo(out_, &startCursor_) == 0 || startCursor_.dwSize < 1 || startCursor_.dwSize > 100)
        startCursor_ = CONSOLE_CURSOR_INFO{25, TRUE};
    InstallSignalHandlers();
    screen_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen_ == INVALID_HANDLE_VALUE) {
        std::fputs("radlot: cannot make a screen buffer in this console\n", stderr);
        return false;
    }
    // Keys as they are typed: no line editing, no echo, Ctrl-C a key as in
    // the terminal, the window's size changes told, no selection with the
    // mouse (which would stop the program while it lasts).
    SetConsoleMode(in_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    // The program's buffer gets a mode other than the user's, which tells
    // whether the standard output still is the user's buffer once the
    // program's is shown.
    const DWORD screenMode = outMode_ == 0 ? ENABLE_WRAP_AT_EOL_OUTPUT : 0;
    SetConsoleMode(screen_, screenMode);
    SetConsoleActiveScreenBuffer(screen_);
    DWORD seen = outMode_;
    follows_ = GetConsoleMode(out_, &seen) != 0 && seen == screenMode;
    InterlockedExchange(&active_, 1);
    HoldTerminal(RestoreForEvent);
    FitScreen();
    if (!reading_) {
        InitializeCriticalSection(&inputLock_);
        inputReady_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD id = 0;
        const HANDLE thread = CreateThread(nullptr, 0, ReadLoop, this, 0, &id);
        if (inputReady_ == nullptr || thread == nullptr) {
            Restore();
            std::fputs("radlot: cannot read the keys of this console\n", stderr);
            return false;
        }
        CloseHandle(thread);
        reading_ = true;
    }
    return true;
}

// The reading thread: every event of the console, as it comes.
DWORD WINAPI WinConsole::ReadLoop(void* self) {
    auto* c = static_cast<WinConsole*>(self);
    for (;;) {
        INPUT_RECORD records[32];
        DWORD got = 0;
        const bool read = ReadConsoleInputW(c->in_, records, 32, &got) != 0;
        EnterCriticalSection(&c->inputLock_);
        if (!read) c->lost_ = true;
        for (DWORD i = 0; read && i < got; ++i) {
            const INPUT_RECORD& r = records[i];
            if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                c->resized_ = true;
            } else if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown) {
                const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
                const int key =
                    WinKey(k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState);
                for (WORD n = 0; key >= 0 && n < (k.wRepeatCount > 0 ? k.wRepeatCount : 1) && n < MAX_REPEAT; ++n)
                    if (c->readKeys_.size() < MAX_READ_AHEAD) c->readKeys_.push_back(key);
            }
        }
        InterlockedExchange(&c->hasInput_, 1);
        SetEvent(c->inputReady_);
        LeaveCriticalSection(&c->inputLock_);
        if (!read) return 0;
    }
}

// The buffer and the window as 80 x 25, as far as the console lets them be.
void WinConsole::FitScreen() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(screen_, &info) == 0) return;
    const SHORT w = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
    const SHORT h = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    // The window first shrinks to fit the buffer it is given, then grows.
    SMALL_RECT smaller{0, 0, static_cast<SHORT>((w < SCREEN_COLUMNS ? w : SCREEN_COLUMNS) - 1),
                       static_cast<SHORT>((h < SCREEN_LINES ? h : SCREEN_LINES) - 1)};
    SetConsoleWindowInfo(screen_, TRUE, &smaller);
    SetConsoleScreenBufferSize(screen_, COORD{SCREEN_COLUMNS, SCREEN_LINES});
    SMALL_RECT full{0, 0, SCREEN_COLUMNS - 1, SCREEN_LINES - 1};
    SetConsoleWindowInfo(screen_, TRUE, &full);
    LearnSize();
}

// The window's size, looked at when the console tells of a change.
void WinConsole::LearnSize() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(screen_, &info) == 0) return;
    const int w = info.srWindow.Right - info.srWindow.Left + 1;
    const int h = info.srWindow.Bottom - info.srWindow.Top + 1;
    tooSmallWindow_ =
        w < SCREEN_COLUMNS || h < SCREEN_LINES || info.dwSize.X < SCREEN_COLUMNS || info.dwSize.Y < SCREEN_LINES;
}

bool WinConsole::GiveBack(const ScreenState* last) {
    if (InterlockedExchange(&active_, 0) == 0) return false;
    if (!follows_) {
        SetConsoleActiveScreenBuffer(out_);
        SetConsoleWindowInfo(out_, TRUE, &startInfo_.srWindow);
    } else {
        // The program's buffer is the one that stays: the user's modes on it,
        // the cursor seen, where the program's stood with the last screen,
        // else on a line of its own below the screen.
        SetConsoleMode(out_, outMode_);
        SetConsoleCursorInfo(out_, &startCursor_);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (GetConsoleScreenBufferInfo(out_, &info) != 0) {
            if (last != nullptr) {
                const int x = last->cursorX >= 1 && last->cursorX <= SCREEN_COLUMNS ? last->cursorX - 1 : 0;
                const int y =
                    last->cursorY >= 1 && last->cursorY <= SCREEN_LINES ? last->cursorY - 1 : SCREEN_LINES - 1;
                SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)});
            } else {
                SetConsoleCursorPosition(out_, COORD{0, info.srWindow.Bottom});
                DWORD written = 0;
                WriteConsoleW(out_, L"\r\n", 2, &written, nullptr);
            }
        }
    }
    SetConsoleMode(in_, inMode_);
    ReleaseTerminal();
    return true;
}

void WinConsole::Leave(const ScreenState* last) {
    if (GiveBack(last) && last != nullptr && !follows_) LeaveScreenVisible(*last);
    if (screen_ != INVALID_HANDLE_VALUE && !follows_) CloseHandle(screen_);
    screen_ = INVALID_HANDLE_VALUE;
}

// Windows ends a process on Ctrl-C with its own status; the program does the
// same. A console that is gone ends it with 1.
void WinConsole::End(os::ConsoleEnd why) { ExitProcess(why == os::ConsoleEnd::INTERRUPTED ? INTERRUPTED_STATUS : 1); }

// The last screen written into the user's own screen buffer below what is
// there, the buffer scrolled as printed text scrolls it, and the cursor put
// where the program's stood: what the program said last (a system-error box,
// the sign-off) stays seen, and what is written after it (the words about a
// recovery file, the prompt) comes below it, as in the terminal.
void WinConsole::LeaveScreenVisible(const ScreenState& s) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(out_, &info) == 0 || info.dwSize.X < 1 || info.dwSize.Y < 1) return;
    // The screen's last lines where the buffer is shorter than the screen.
    const int lines = info.dwSize.Y < SCREEN_LINES ? info.dwSize.Y : SCREEN_LINES;
    const int first = SCREEN_LINES - lines;
    const int width = info.dwSize.X < SCREEN_COLUMNS ? info.dwSize.X : SCREEN_COLUMNS;
    WCHAR breaks[2 * (SCREEN_LINES + 1)];
    DWORD length = 0;
    for (int n = info.dwCursorPosition.X > 0 ? 0 : 1; n < lines; ++n) {
        breaks[length++] = L'\r';
        breaks[length++] = L'\n';
    }
    DWORD written = 0;
    if (length > 0) WriteConsoleW(out_, breaks, length, &written, nullptr);
    if (GetConsoleScreenBufferInfo(out_, &info) == 0) return;
    const int top = info.dwCursorPosition.Y - (lines - 1);
    if (top < 0) return;
    static CHAR_INFO Cells[SCREEN_LINES][SCREEN_COLUMNS];
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < SCREEN_COLUMNS; ++x) {
            const Cell c = s.cells[first + y][x];
            Cells[y][x].Char.UnicodeChar = static_cast<WCHAR>(CP437_UNICODE[c.ch]);
            Cells[y][x].Attributes = AttributeOf(c.attr);
        }
    SMALL_RECT area{0, static_cast<SHORT>(top), static_cast<SHORT>(width - 1), static_cast<SHORT>(top + lines - 1)};
    WriteConsoleOutputW(out_, &Cells[0][0], COORD{SCREEN_COLUMNS, static_cast<SHORT>(lines)}, COORD{0, 0}, &area);
    // Beside the screen in a wider buffer: nothing, in the user's colours.
    for (int y = top; y < top + lines && width < info.dwSize.X; ++y) {
        const DWORD rest = static_cast<DWORD>(info.dwSize.X - width);
        const COORD at{static_cast<SHORT>(width), static_cast<SHORT>(y)};
        FillConsoleOutputCharacterW(out_, L' ', rest, at, &written);
        FillConsoleOutputAttribute(out_, info.wAttributes, rest, at, &written);
    }
    const int x = s.cursorX >= 1 && s.cursorX <= width ? s.cursorX - 1 : 0;
    const int y = s.cursorY - 1 - first >= 0 && s.cursorY <= SCREEN_LINES ? s.cursorY - 1 - first : lines - 1;
    SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(x), static_cast<SHORT>(top + y)});
}

void WinConsole::PutCell(int line, int column, Cell cell) {
    CHAR_INFO& c = sent_[line][column];
    c.Char.UnicodeChar = static_cast<WCHAR>(CP437_UNICODE[cell.ch]);
    c.Attributes = AttributeOf(cell.attr);
    if (line < top_) top_ = line;
    if (line > bottom_) bottom_ = line;
}

void WinConsole::PlaceCursor(int line, int column, bool visible) {
    cursorLine_ = line;
    cursorColumn_ = column;
    cursorWanted_ = visible;
}

// The lines that changed, written as one rectangle from the first to the
// last, then the cursor: where the painter put it, in the shape the program
// gave it.
void WinConsole::Flush() {
    if (bottom_ >= 0) {
        SMALL_RECT area{0, static_cast<SHORT>(top_), SCREEN_COLUMNS - 1, static_cast<SHORT>(bottom_)};
        WriteConsoleOutputW(screen_, &sent_[top_][0], COORD{SCREEN_COLUMNS, static_cast<SHORT>(bottom_ - top_ + 1)},
                            COORD{0, 0}, &area);
    }
    top_ = SCREEN_LINES;
    bottom_ = -1;
    uint8_t start = 6;
    uint8_t end = 7;
    GetCursorShape(start, end);
    const bool visible = cursorWanted_ && (start & 0x20) == 0 && start <= end;
    // The scan lines of a character cell (0..7) as the share of it filled.
    DWORD size = visible ? static_cast<DWORD>((end - start + 1) * 100 / 8) : sentCursorSize_;
    if (size < 1) size = 1;
    if (size > 100) size = 100;
    if (visible != (sentCursorVisible_ == 1) || (visible && size != sentCursorSize_)) {
        CONSOLE_CURSOR_INFO ci{size, visible ? TRUE : FALSE};
        SetConsoleCursorInfo(screen_, &ci);
        sentCursorVisible_ = visible ? 1 : 0;
        sentCursorSize_ = size;
    }
    if (visible && (cursorColumn_ != sentCursorX_ || cursorLine_ != sentCursorY_)) {
        SetConsoleCursorPosition(screen_, COORD{static_cast<SHORT>(cursorColumn_), static_cast<SHORT>(cursorLine_)});
        sentCursorX_ = cursorColumn_;
        sentCursorY_ = cursorLine_;
    }
}

void WinConsole::WindowSize(int& columns, int& lines) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen_, &info);
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    lines = info.srWindow.Bottom - info.srWindow.Top + 1;
}

void WinConsole::BlankWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen_, &info);
    noticeOrigin_ = COORD{info.srWindow.Left, info.srWindow.Top};
    DWORD written = 0;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    FillConsoleOutputCharacterW(screen_, L' ', cells, COORD{0, 0}, &written);
    FillConsoleOutputAttribute(screen_, 0x07, cells, COORD{0, 0}, &written);
    CONSOLE_CURSOR_INFO hidden{sentCursorSize_ > 0 ? sentCursorSize_ : 25, FALSE};
    SetConsoleCursorInfo(screen_, &hidden);
    sentCursorVisible_ = 0;
    cursorWanted_ = false;
}

void WinConsole::WriteText(int line, int column, std::string_view text) {
    WCHAR wide[SCREEN_COLUMNS];
    const size_t shown = text.size() < SCREEN_COLUMNS ? text.size() : SCREEN_COLUMNS;
    for (size_t k = 0; k < shown; ++k) wide[k] = static_cast<WCHAR>(static_cast<unsigned char>(text[k]));
    DWORD written = 0;
    WriteConsoleOutputCharacterW(
        screen_, wide, static_cast<DWORD>(shown),
        COORD{static_cast<SHORT>(noticeOrigin_.X + column), static_cast<SHORT>(noticeOrigin_.Y + line)}, &written);
}

// Takes what the reading thread has read: the keys, a change of the window's
// size (the screen fitted to it again), a console that is gone. wait: first
// waits until the thread has something.
os::ConsoleInput WinConsole::Read(bool wait, std::vector<int>& keys) {
    os::ConsoleInput in;
    if (wait && hasInput_ == 0) WaitForSingleObject(inputReady_, INFINITE);
    if (hasInput_ == 0) return in;
    EnterCriticalSection(&inputLock_);
    keys.insert(keys.end(), readKeys_.begin(), readKeys_.end());
    readKeys_.clear();
    in.resized = resized_;
    in.lost = lost_;
    resized_ = false;
    InterlockedExchange(&hasInput_, 0);
    ResetEvent(inputReady_);
    LeaveCriticalSection(&inputLock_);
    if (in.resized && !in.lost) FitScreen();
    return in;
}

}  // namespace con

os::ConsoleDevice& os::SystemConsole() { return con::CurrentConsole; }
