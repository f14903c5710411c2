// The terminal's keys: the bytes the terminal sends, every one of them turned
// into the program's key codes by the key decoder (curses only hands them
// over, and tells of a resize), a resize and a hangup. Uses curses, the key
// decoder and the device's own state (platform/posix/terminaldevice.h).
#include <poll.h>
#include <unistd.h>

#include <cwchar>

#include "platform/keydecode.h"
#include "platform/posix/terminaldevice.h"

namespace con {

// Decodes what can be decoded of the bytes read (a sequence that is no key
// gives none); final: nothing more is coming for them.
void TerminalDevice::DrainBytes(bool final, std::vector<int>& keys) {
    while (!bytes_.empty()) {
        const DecodedKey d = DecodeKey(bytes_, final, utf8_ ? nullptr : &charset_);
        if (d.used == 0) break;
        if (d.key >= 0) keys.push_back(d.key);
        bytes_.erase(0, d.used);
    }
}

// What the locale's bytes from 0x80 up stand for, where each character is one
// byte; a UTF-8 locale needs no table.
void TerminalDevice::LearnCharset() {
    charset_ = ByteCharset{};
    if (utf8_) return;
    for (int b = 0x80; b < 0x100; ++b) {
        const char byte = static_cast<char>(b);
        wchar_t wc = 0;
        std::mbstate_t state{};
        if (std::mbrtowc(&wc, &byte, 1, &state) == 1) charset_.upper[b - 0x80] = static_cast<char32_t>(wc);
    }
}

// Reads one byte from the terminal, or a resize, and decodes what can be
// decoded. wait: block until something comes. False when nothing was there.
bool TerminalDevice::ReadOne(bool wait, std::vector<int>& keys, os::ConsoleInput& in) {
    // The rest of an unfinished key has a short time to come: a lone ESC with
    // nothing after it is the Escape key.
    const int timeoutMs = !bytes_.empty() ? SEQUENCE_MS : wait ? -1 : 0;
    wtimeout(stdscr, timeoutMs);
    const int c = wgetch(stdscr);
    if (c == ERR) {
        if (!bytes_.empty()) {
            DrainBytes(true, keys);
            return true;
        }
        if (wait) {
            // Interrupted, or the terminal is gone: a hung-up terminal would
            // otherwise make the wait spin.
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) in.lost = true;
        }
        return false;
    }
    if (c == KEY_RESIZE) {
        DrainBytes(true, keys);
        // curses has already taken the new size; the bottom line a signal
        // leaves the cursor on has moved.
        HoldForSignals();
        in.resized = true;
        return true;
    }
    if (c < 0 || c > 0xFF) return true;  // with the keypad off curses sends no other keys
    bytes_ += static_cast<char>(c);
    DrainBytes(false, keys);
    return true;
}

os::ConsoleInput TerminalDevice::Read(bool wait, std::vector<int>& keys) {
    os::ConsoleInput in;
    if (wait) {
        ReadOne(true, keys, in);
        return in;
    }
    const int64_t now = CoarseNowNs();
    if (bytes_.empty() && now - lastCheckNs_ < CHECK_INTERVAL_NS) return in;
    lastCheckNs_ = now;
    // Everything the terminal has ready, up to a key or a resize, but never
    // waiting for more.
    for (int i = 0; i < 64 && keys.empty() && !in.resized; ++i)
        if (!ReadOne(false, keys, in) && bytes_.empty()) break;
    return in;
}

}  // namespace con
