// The Windows console backend: the 80 x 25 screen model written as cells to
// a console screen buffer of its own (WriteConsoleOutputW, code page 437 as
// Unicode, the 16 colours as the console's own attributes, which are the
// DOS ones), keys read as key events (ReadConsoleInputW, on a thread of their
// own, so that a long scan that looks for ESC never calls the console's host)
// and turned into the program's codes (platform/winkeys), the window and
// buffer set to 80 x 25 at start and the user's own screen buffer, window and
// modes given back at the end, with the last screen written into it as the
// terminal backend leaves it in the terminal (a system-error box stays seen).
// It answers the terminal backend's calls (platform/terminal.h), so the entry
// point is the same on every system. Uses the console API, the console's
// screen model, the key mapping and the signal module.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/windows/winkeys.h"

namespace con {
namespace {

// Windows ends a process on Ctrl-C with this status; the program does the same.
constexpr UINT INTERRUPTED_STATUS = 0xC000013A;

class WinConsole final : public Backend {
public:
    bool PollKey(int& key) override;
    int WaitKey(const ScreenState& screen) override;
    void Present(const ScreenState& screen, bool force) override { PresentNow(screen, force); }
    void Touched(const ScreenState& screen) override;
    int64_t Seconds() override { return static_cast<int64_t>(std::time(nullptr)); }
    int VideoMode() override { return 3; }
    [[noreturn]] void Exit(int status, const ScreenState& screen) override;

    bool Start();
    // Gives the console back; with `last`, that screen stays seen in the
    // user's own screen buffer (where the window can show it whole).
    void Finish(const ScreenState* last = nullptr);
    // Gives the user's screen buffer, window and modes back; safe to call more
    // than once, and from the thread of a console event. What is written
    // afterwards comes below the program's screen, never over it.
    void RestoreModes() { GiveBack(nullptr); }
    void SetUnsavedQuery(bool (*unsaved)()) { unsaved_ = unsaved; }

private:
    // At most this often while the program works without waiting for a key.
    static constexpr ULONGLONG PRESENT_INTERVAL_MS = 50;
    // The console is looked at for keys no more often than this by PollKey:
    // each look is a call to the console's host, which costs the better part
    // of a millisecond (far more under Wine), and a long scan polls often.
    static constexpr size_t MAX_QUEUED_KEYS = 32;

    void PresentNow(const ScreenState& s, bool force);
    // Gives the console back once (false when it was already given back);
    // with `last`, that screen stays seen.
    bool GiveBack(const ScreenState* last);
    void LeaveScreenVisible(const ScreenState& s);
    void ShowTooSmall();
    bool TooSmall() const { return tooSmallWindow_; }
    void LearnSize();
    void FitScreen();
    void PlaceCursor(const ScreenState& s);
    static DWORD WINAPI ReadLoop(void* self);
    void TakeInput();
    void Queue(int key);
    void NoticeKey(int key);
    bool Unsaved() const { return unsaved_ != nullptr && unsaved_(); }
    [[noreturn]] void QuitFromNotice();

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
    bool known_ = false;  // sent_ is what the console shows
    int sentCursorX_ = -1, sentCursorY_ = -1;
    DWORD sentCursorSize_ = 0;
    int sentCursorVisible_ = -1;
    bool tooSmall_ = false;        // the notice is shown
    bool tooSmallWindow_ = false;  // the window, as last told, cannot show the screen
    bool dirty_ = false;
    unsigned touches_ = 0;
    ULONGLONG lastPresentMs_ = 0;
    // What the reading thread has read and the program not yet taken.
    CRITICAL_SECTION inputLock_{};
    HANDLE inputReady_ = nullptr;  // set while there is something to take
    volatile LONG hasInput_ = 0;
    std::vector<int> readKeys_;
    bool resized_ = false;
    bool lost_ = false;  // the console is gone
    bool reading_ = false;
    std::deque<int> keys_;
    bool (*unsaved_)() = nullptr;
    bool quitAsked_ = false;
};

WinConsole CurrentConsole;

void RestoreForEvent() { CurrentConsole.RestoreModes(); }
void RestoreAtExit() { CurrentConsole.RestoreModes(); }

WORD AttributeOf(uint8_t attr) {
    // The DOS attribute bits (blue, green, red, intensity; the same for the
    // background) are the console's; blink has no place and is left out.
    return static_cast<WORD>(attr & 0x7F);
}

}  // namespace

bool WinConsole::Start() {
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
    static bool AtExitSet = false;
    if (!AtExitSet) AtExitSet = std::atexit(RestoreAtExit) == 0;
    FitScreen();
    known_ = false;
    keys_.clear();
    if (!reading_) {
        InitializeCriticalSection(&inputLock_);
        inputReady_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD id = 0;
        const HANDLE thread = CreateThread(nullptr, 0, ReadLoop, this, 0, &id);
        if (inputReady_ == nullptr || thread == nullptr) {
            RestoreModes();
            std::fputs("radlot: cannot read the keys of this console\n", stderr);
            return false;
        }
        CloseHandle(thread);
        reading_ = true;
    }
    ResetScreen(0x07);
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
                for (WORD n = 0; key >= 0 && n < (k.wRepeatCount > 0 ? k.wRepeatCount : 1) && n < MAX_QUEUED_KEYS; ++n)
                    if (c->readKeys_.size() < 4 * MAX_QUEUED_KEYS) c->readKeys_.push_back(key);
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

void WinConsole::Finish(const ScreenState* last) {
    const bool shown = last != nullptr && active_ != 0 && !TooSmall();
    // Where the program's buffer is the one that stays, the last screen is
    // shown in it whole (a system-error box may not have been shown yet).
    if (shown && follows_) PresentNow(*last, true);
    if (GiveBack(shown ? last : nullptr) && shown && !follows_) LeaveScreenVisible(*last);
    if (screen_ != INVALID_HANDLE_VALUE && !follows_) CloseHandle(screen_);
    screen_ = INVALID_HANDLE_VALUE;
}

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
    static CHAR_INFO cells[SCREEN_LINES][SCREEN_COLUMNS];
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < SCREEN_COLUMNS; ++x) {
            const Cell c = s.cells[first + y][x];
            cells[y][x].Char.UnicodeChar = static_cast<WCHAR>(CP437_UNICODE[c.ch]);
            cells[y][x].Attributes = AttributeOf(c.attr);
        }
    SMALL_RECT area{0, static_cast<SHORT>(top), static_cast<SHORT>(width - 1), static_cast<SHORT>(top + lines - 1)};
    WriteConsoleOutputW(out_, &cells[0][0], COORD{SCREEN_COLUMNS, static_cast<SHORT>(lines)}, COORD{0, 0}, &area);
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

void WinConsole::Exit(int status, const ScreenState& screen) {
    KeepBeforeEnd();
    Finish(&screen);
    TellLastWords();
    std::exit(status);
}

void WinConsole::Touched(const ScreenState& screen) {
    dirty_ = true;
    if ((++touches_ & 255u) == 0 && GetTickCount64() - lastPresentMs_ >= PRESENT_INTERVAL_MS) PresentNow(screen, false);
}

void WinConsole::PlaceCursor(const ScreenState& s) {
    uint8_t start = 6;
    uint8_t end = 7;
    GetCursorShape(start, end);
    const bool visible = s.cursorVisible && (start & 0x20) == 0 && start <= end;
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
    if (visible && (s.cursorX != sentCursorX_ || s.cursorY != sentCursorY_)) {
        SetConsoleCursorPosition(screen_, COORD{static_cast<SHORT>(s.cursorX - 1), static_cast<SHORT>(s.cursorY - 1)});
        sentCursorX_ = s.cursorX;
        sentCursorY_ = s.cursorY;
    }
}

void WinConsole::PresentNow(const ScreenState& s, bool force) {
    if (active_ == 0) return;
    dirty_ = false;
    lastPresentMs_ = GetTickCount64();
    if (TooSmall()) {
        if (!tooSmall_) {
            keys_.clear();
            quitAsked_ = false;
        }
        if (!tooSmall_ || force) ShowTooSmall();
        tooSmall_ = true;
        known_ = false;
        return;
    }
    if (tooSmall_) force = true;
    tooSmall_ = false;
    quitAsked_ = false;
    if (!known_) force = true;
    // The lines that changed, written as one rectangle from the first to the last.
    int top = SCREEN_LINES;
    int bottom = -1;
    for (int y = 0; y < SCREEN_LINES; ++y)
        for (int x = 0; x < SCREEN_COLUMNS; ++x) {
            CHAR_INFO c{};
            c.Char.UnicodeChar = static_cast<WCHAR>(CP437_UNICODE[s.cells[y][x].ch]);
            c.Attributes = AttributeOf(s.cells[y][x].attr);
            if (force || c.Char.UnicodeChar != sent_[y][x].Char.UnicodeChar || c.Attributes != sent_[y][x].Attributes) {
                sent_[y][x] = c;
                if (y < top) top = y;
                bottom = y;
            }
        }
    if (bottom >= 0) {
        SMALL_RECT area{0, static_cast<SHORT>(top), SCREEN_COLUMNS - 1, static_cast<SHORT>(bottom)};
        WriteConsoleOutputW(screen_, &sent_[top][0], COORD{SCREEN_COLUMNS, static_cast<SHORT>(bottom - top + 1)},
                            COORD{0, 0}, &area);
    }
    known_ = true;
    PlaceCursor(s);
}

// The notice shown instead of the screen while the window is too small; it
// says how to leave, and with unsaved rows leaving takes Ctrl-C twice.
void WinConsole::ShowTooSmall() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen_, &info);
    const int w = info.srWindow.Right - info.srWindow.Left + 1;
    const int h = info.srWindow.Bottom - info.srWindow.Top + 1;
    char size[64];
    std::snprintf(size, sizeof size, "(now %d x %d)", w, h);
    const char* text[6] = {"radlot needs a console window of at least 80 x 25", size, ""};
    int n = 3;
    if (!Unsaved()) {
        text[n++] = "Make the window larger to go on,";
        text[n++] = "or press Ctrl-C to quit.";
    } else if (!quitAsked_) {
        text[n++] = "Make the window larger to go on.";
        text[n++] = "The rows are not saved:";
        text[n++] = "Ctrl-C twice quits without saving them.";
    } else {
        text[n++] = "Press Ctrl-C again to quit";
        text[n++] = "WITHOUT saving the rows.";
        text[n++] = "Any other key goes back.";
    }
    DWORD written = 0;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    FillConsoleOutputCharacterW(screen_, L' ', cells, COORD{0, 0}, &written);
    FillConsoleOutputAttribute(screen_, 0x07, cells, COORD{0, 0}, &written);
    CONSOLE_CURSOR_INFO hidden{sentCursorSize_ > 0 ? sentCursorSize_ : 25, FALSE};
    SetConsoleCursorInfo(screen_, &hidden);
    sentCursorVisible_ = 0;
    const int top = (h - n) / 2 > 0 ? (h - n) / 2 : 0;
    for (int i = 0; i < n && top + i < h; ++i) {
        const int len = static_cast<int>(std::strlen(text[i]));
        const int shown = len < w ? len : w;
        const int x = w > len ? (w - len) / 2 : 0;
        WCHAR wide[80];
        for (int k = 0; k < shown && k < 80; ++k) wide[k] = static_cast<WCHAR>(text[i][k]);
        WriteConsoleOutputCharacterW(
            screen_, wide, static_cast<DWORD>(shown < 80 ? shown : 80),
            COORD{static_cast<SHORT>(info.srWindow.Left + x), static_cast<SHORT>(info.srWindow.Top + top + i)},
            &written);
    }
}

void WinConsole::NoticeKey(int key) {
    if (key == 3 && (quitAsked_ || !Unsaved())) QuitFromNotice();
    const bool asked = key == 3;
    if (asked != quitAsked_) {
        quitAsked_ = asked;
        ShowTooSmall();
    }
}

void WinConsole::QuitFromNotice() {
    const bool unsaved = Unsaved();
    SetLastWordsHook(nullptr);
    Finish();
    std::fputs(unsaved ? "radlot: ended with Ctrl-C; the rows were not saved\n" : "radlot: ended with Ctrl-C\n",
               stderr);
    std::fflush(stderr);
    ExitProcess(INTERRUPTED_STATUS);
}

void WinConsole::Queue(int key) {
    if (key < 0) return;
    if (tooSmall_) {
        NoticeKey(key);
        return;
    }
    if (keys_.size() < MAX_QUEUED_KEYS) keys_.push_back(key);
}

// Takes what the reading thread has read: the keys into the program's queue,
// a change of the window's size, a console that is gone.
void WinConsole::TakeInput() {
    EnterCriticalSection(&inputLock_);
    std::vector<int> keys;
    keys.swap(readKeys_);
    const bool resized = resized_;
    const bool lost = lost_;
    resized_ = false;
    InterlockedExchange(&hasInput_, 0);
    ResetEvent(inputReady_);
    LeaveCriticalSection(&inputLock_);
    if (lost) {
        // The console is gone: leave as on its closing.
        KeepBeforeEnd();
        Finish();
        TellLastWords();
        ExitProcess(1);
    }
    if (resized) {
        FitScreen();
        PresentNow(Screen(), true);
    }
    for (const int key : keys) Queue(key);
}

bool WinConsole::PollKey(int& key) {
    if (dirty_ && GetTickCount64() - lastPresentMs_ >= PRESENT_INTERVAL_MS) PresentNow(Screen(), false);
    if (hasInput_ != 0) TakeInput();
    if (tooSmall_ || keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

int WinConsole::WaitKey(const ScreenState& screen) {
    PresentNow(screen, false);
    for (;;) {
        if (hasInput_ != 0) TakeInput();
        if (!tooSmall_ && !keys_.empty()) break;
        WaitForSingleObject(inputReady_, INFINITE);
    }
    const int key = keys_.front();
    keys_.pop_front();
    return key;
}

Backend* StartTerminal() { return CurrentConsole.Start() ? &CurrentConsole : nullptr; }

void StopTerminal() { CurrentConsole.Finish(&Screen()); }

void SetUnsavedQuery(bool (*unsaved)()) { CurrentConsole.SetUnsavedQuery(unsaved); }

}  // namespace con
