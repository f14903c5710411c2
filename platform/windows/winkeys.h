// The keys of the Windows console turned into the program's key codes: a key
// event's virtual-key code, the character the keyboard layout made of it and
// the state of the modifier keys. Pure, so that it is tested without a
// console; the console backend (wincon.cpp) hands it every key event. Uses
// the scan codes of the backend interface and the key decoder's characters.
#pragma once

#include <cstdint>

namespace con {

// The modifier bits of a key event (as the console reports them).
enum WinKeyState : uint32_t {
    WIN_RIGHT_ALT = 0x0001,
    WIN_LEFT_ALT = 0x0002,
    WIN_RIGHT_CTRL = 0x0004,
    WIN_LEFT_CTRL = 0x0008,
    WIN_SHIFT = 0x0010,
};

// The key code of a key pressed (not released): F1..F10, the cursor keys,
// Insert and Delete as 256 + scan code; a character (UTF-16 unit `unit`, 0
// when the key makes none) as its code page 437 code, Enter as 13, Backspace
// as 8, ESC as 27. AltGr (right Alt with Ctrl) gives its character as typed.
// A named key with Shift, Ctrl or Alt, a character with Alt alone, a lone
// modifier, a dead key's first press and a character outside code page 437
// give -1 (no key).
int WinKey(uint16_t virtualKey, char16_t unit, uint32_t state);

}  // namespace con
