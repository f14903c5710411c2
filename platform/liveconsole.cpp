// The live console's logic, the same on every device: the keys typed ahead,
// the too-small notice, the rate of showing the screen and the ways out.
// Uses the device's primitives, the screen painter, the console's screen
// model and the signal module's last words.
#include "platform/liveconsole.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/console.h"
#include "platform/signals.h"

namespace con {

bool LiveConsole::Start() {
    if (!device_.Open()) return false;
    painter_.Forget();
    keys_.clear();
    ResetScreen(0x07);
    return true;
}

void LiveConsole::Present(const ScreenState& s, bool force) {
    if (!device_.Active()) return;
    dirty_ = false;
    lastPresentNs_ = device_.NowNs();
    if (device_.TooSmall()) {
        if (!tooSmall_) {
            // Keys typed ahead are not kept for a screen the user no longer sees.
            keys_.clear();
            quitAsked_ = false;
        }
        if (!tooSmall_ || force) ShowTooSmall();
        tooSmall_ = true;
        painter_.Forget();
        return;
    }
    if (tooSmall_) force = true;
    tooSmall_ = false;
    quitAsked_ = false;
    painter_.Paint(s, force, device_);
}

void LiveConsole::Touched(const ScreenState& screen) {
    dirty_ = true;
    // Work that never asks for keys still shows, at a bounded rate.
    if ((++touches_ & 255u) == 0 && device_.NowNs() - lastPresentNs_ >= device_.PresentIntervalNs())
        Present(screen, false);
}

int64_t LiveConsole::Seconds() { return static_cast<int64_t>(std::time(nullptr)); }

// The notice shown instead of the screen while the window is too small. It
// says how to leave; with unsaved rows leaving takes Ctrl-C twice.
void LiveConsole::ShowTooSmall() {
    int columns = 0;
    int lines = 0;
    device_.WindowSize(columns, lines);
    device_.BlankWindow();
    char needs[80];
    std::snprintf(needs, sizeof needs, "radlot needs a %s of at least 80 x 25", device_.WindowName());
    char size[64];
    std::snprintf(size, sizeof size, "(now %d x %d)", columns, lines);
    const char* text[6] = {needs, size, ""};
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
    const int top = (lines - n) / 2 > 0 ? (lines - n) / 2 : 0;
    for (int i = 0; i < n && top + i < lines; ++i) {
        const int len = static_cast<int>(std::strlen(text[i]));
        const int x = columns > len ? (columns - len) / 2 : 0;
        const int shown = len < columns ? len : columns > 0 ? columns : 0;
        device_.WriteText(top + i, x, std::string_view(text[i], static_cast<size_t>(shown)));
    }
    device_.Flush();
}

// A key typed while the screen cannot be shown: the user cannot see what it
// would do, so it is dropped. Only Ctrl-C means something here.
void LiveConsole::NoticeKey(int key) {
    if (key == 3 && (quitAsked_ || !Unsaved())) QuitFromNotice();
    const bool asked = key == 3;
    if (asked != quitAsked_) {
        quitAsked_ = asked;
        ShowTooSmall();
    }
}

void LiveConsole::Queue(int key) {
    if (key < 0) return;
    if (device_.Active() && device_.TooSmall()) {
        NoticeKey(key);
        return;
    }
    if (keys_.size() < MAX_QUEUED_KEYS) keys_.push_back(key);
}

// What the device has: a resize shows everything again (or the notice), and
// the keys go to the queue or to the notice.
void LiveConsole::Read(bool wait) {
    read_.clear();
    const os::ConsoleInput in = device_.Read(wait, read_);
    if (in.lost) LostDevice();
    if (in.resized) Present(Screen(), true);
    for (const int key : read_) Queue(key);
}

bool LiveConsole::TakeKey(int& key) {
    if (tooSmall_ || keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

bool LiveConsole::PollKey(int& key) {
    if (dirty_ && device_.NowNs() - lastPresentNs_ >= device_.PresentIntervalNs()) Present(Screen(), false);
    if (TakeKey(key)) return true;
    Read(false);
    return TakeKey(key);
}

int LiveConsole::WaitKey(const ScreenState& screen) {
    Present(screen, false);
    int key = 0;
    while (!TakeKey(key)) Read(true);
    return key;
}

void LiveConsole::Finish(const ScreenState& last) {
    const bool fits = device_.Active() && !device_.TooSmall();
    // Where the program's screen is the one that stays, the last screen is
    // shown in it whole (a system-error box may not have been shown yet).
    if (fits && device_.ScreenStays()) Present(last, true);
    device_.Leave(fits ? &last : nullptr);
}

void LiveConsole::Exit(int status, const ScreenState& screen) {
    KeepBeforeEnd();
    Finish(screen);
    TellLastWords();
    std::exit(status);
}

// Ctrl-C at the notice: the device is given back and the program ends as
// interrupted, so that a script that started it stops too.
void LiveConsole::QuitFromNotice() {
    const bool unsaved = Unsaved();
    // The user has chosen, twice, to quit without saving: nothing is kept.
    SetLastWordsHook(nullptr);
    device_.Leave(nullptr);
    std::fputs(unsaved ? "radlot: ended with Ctrl-C; the rows were not saved\n" : "radlot: ended with Ctrl-C\n",
               stderr);
    std::fflush(stderr);
    device_.End(os::ConsoleEnd::INTERRUPTED);
    std::abort();  // End never returns; a virtual call does not tell the compiler so
}

// The device is gone (a hung-up terminal, a closed console): leave as on a
// hangup.
void LiveConsole::LostDevice() {
    KeepBeforeEnd();
    device_.Leave(nullptr);
    TellLastWords();
    device_.End(os::ConsoleEnd::LOST);
    std::abort();
}

}  // namespace con
