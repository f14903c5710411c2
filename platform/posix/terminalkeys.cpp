// The terminal backend's keys: the bytes the terminal sends, every one of
// them turned into the program's key codes by the key decoder (curses only
// hands them over, and tells of a resize), the keys typed ahead, a resize,
// and the keys typed while the too-small notice shows. Uses curses, the key
// decoder and the backend's own state (platform/posix/terminalbackend.h).
#include <poll.h>
#include <unistd.h>

#include <cwchar>

#include "platform/console.h"
#include "platform/keydecode.h"
#include "platform/posix/terminalbackend.h"

namespace con {

// A key typed while the screen cannot be shown: the user cannot see what it
// would do, so it is dropped. Only Ctrl-C means something here.
void TerminalBackend::NoticeKey(int key) {
    if (key == 3 && (quitAsked_ || !Unsaved())) QuitFromNotice();
    const bool asked = key == 3;
    if (asked != quitAsked_) {
        quitAsked_ = asked;
        ShowTooSmall();
    }
}

void TerminalBackend::Queue(int key) {
    if (key < 0) return;
    if (active_ && TooSmall()) {
        NoticeKey(key);
        return;
    }
    if (keys_.size() < MAX_QUEUED_KEYS) keys_.push_back(key);
}

// Decodes what can be decoded of the bytes read; final: nothing more is
// coming for them.
void TerminalBackend::DrainBytes(bool final) {
    while (!bytes_.empty()) {
        const DecodedKey d = DecodeKey(bytes_, final, utf8_ ? nullptr : &charset_);
        if (d.used == 0) break;
        Queue(d.key);
        bytes_.erase(0, d.used);
    }
}

// What the locale's bytes from 0x80 up stand for, where each character is one
// byte; a UTF-8 locale needs no table.
void TerminalBackend::LearnCharset() {
    charset_ = ByteCharset{};
    if (utf8_) return;
    for (int b = 0x80; b < 0x100; ++b) {
        const char byte = static_cast<char>(b);
        wchar_t wc = 0;
        std::mbstate_t state{};
        if (std::mbrtowc(&wc, &byte, 1, &state) == 1) charset_.upper[b - 0x80] = static_cast<char32_t>(wc);
    }
}

void TerminalBackend::Resized() {
    // curses has already taken the new size; everything goes out again.
    HoldForSignals();
    PresentNow(Screen(), true);
}

// Reads one byte from the terminal, or a resize, and decodes what can be
// decoded. wait: block until something comes. False when nothing was there.
bool TerminalBackend::ReadInput(bool wait) {
    // The rest of an unfinished key has a short time to come: a lone ESC with
    // nothing after it is the Escape key.
    const int timeoutMs = !bytes_.empty() ? SEQUENCE_MS : wait ? -1 : 0;
    wtimeout(stdscr, timeoutMs);
    const int c = wgetch(stdscr);
    if (c == ERR) {
        if (!bytes_.empty()) {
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
    if (c == KEY_RESIZE) {
        DrainBytes(true);
        Resized();
        return true;
    }
    if (c < 0 || c > 0xFF) return true;  // with the keypad off curses sends no other keys
    bytes_ += static_cast<char>(c);
    DrainBytes(false);
    return true;
}

bool TerminalBackend::TakeKey(int& key) {
    if (tooSmall_ || keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

bool TerminalBackend::PollKey(int& key) {
    const int64_t now = CoarseNowNs();
    if (dirty_ && now - lastPresentNs_ >= PRESENT_INTERVAL_NS) PresentNow(Screen(), false);
    if (TakeKey(key)) return true;
    if (bytes_.empty() && now - lastCheckNs_ < CHECK_INTERVAL_NS) return false;
    lastCheckNs_ = now;
    // Everything the terminal has ready, but never waiting for more.
    for (int i = 0; i < 64 && keys_.empty(); ++i)
        if (!ReadInput(false) && bytes_.empty()) break;
    return TakeKey(key);
}

int TerminalBackend::WaitKey(const ScreenState& screen) {
    PresentNow(screen, false);
    int key = 0;
    while (!TakeKey(key)) ReadInput(true);
    return key;
}

}  // namespace con
