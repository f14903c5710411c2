// The Windows console's key events as the program's key codes.
#include "platform/windows/winkeys.h"

#include "platform/backend.h"
#include "platform/keydecode.h"

namespace con {
namespace {

// The named keys, by virtual-key code.
int NamedKey(uint16_t vk) {
    if (vk >= 0x70 && vk <= 0x79) return Extended(SCAN_F1 + (vk - 0x70));  // VK_F1 .. VK_F10
    switch (vk) {
        case 0x21: return Extended(SCAN_PGUP);   // VK_PRIOR
        case 0x22: return Extended(SCAN_PGDN);   // VK_NEXT
        case 0x23: return Extended(SCAN_END);    // VK_END
        case 0x24: return Extended(SCAN_HOME);   // VK_HOME
        case 0x25: return Extended(SCAN_LEFT);   // VK_LEFT
        case 0x26: return Extended(SCAN_UP);     // VK_UP
        case 0x27: return Extended(SCAN_RIGHT);  // VK_RIGHT
        case 0x28: return Extended(SCAN_DOWN);   // VK_DOWN
        case 0x2D: return Extended(SCAN_INS);    // VK_INSERT
        case 0x2E: return Extended(SCAN_DEL);    // VK_DELETE
        default: return 0;
    }
}

}  // namespace

int WinKey(uint16_t virtualKey, char16_t unit, uint32_t state) {
    const bool ctrl = (state & (WIN_LEFT_CTRL | WIN_RIGHT_CTRL)) != 0;
    const bool alt = (state & (WIN_LEFT_ALT | WIN_RIGHT_ALT)) != 0;
    const bool altGr = (state & WIN_RIGHT_ALT) != 0 && (state & WIN_LEFT_CTRL) != 0;
    const bool shift = (state & WIN_SHIFT) != 0;
    if (const int named = NamedKey(virtualKey); named != 0) return shift || ctrl || alt ? -1 : named;
    if (unit == 0) return -1;                         // a modifier, a dead key, a key with no character
    if (unit >= 0xD800 && unit <= 0xDFFF) return -1;  // half of a character beyond code page 437
    if (alt && !altGr) return -1;
    return CharKey(static_cast<char32_t>(unit));
}

}  // namespace con
