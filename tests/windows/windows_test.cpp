// The Windows layers under the program: the console's keys as the program's
// codes. (The files, the lock, the printer and the console's ending events
// are tested as on Linux: tests/platform/.)
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/backend.h"
#include "platform/windows/winkeys.h"

namespace {

using con::Extended;

TEST(WinKeys, KeyEventsAsTheProgramsCodes) {
    const uint32_t altGr = con::WIN_RIGHT_ALT | con::WIN_LEFT_CTRL;
    struct Case {
        uint16_t vk;
        char16_t unit;
        uint32_t state;
        int key;
    };
    const Case cases[] = {
        {0x70, 0, 0, Extended(con::SCAN_F1)},
        {0x73, 0, 0, Extended(con::SCAN_F4)},
        {0x79, 0, 0, Extended(con::SCAN_F10)},
        {0x26, 0, 0, Extended(con::SCAN_UP)},
        {0x28, 0, 0, Extended(con::SCAN_DOWN)},
        {0x25, 0, 0, Extended(con::SCAN_LEFT)},
        {0x27, 0, 0, Extended(con::SCAN_RIGHT)},
        {0x21, 0, 0, Extended(con::SCAN_PGUP)},
        {0x22, 0, 0, Extended(con::SCAN_PGDN)},
        {0x24, 0, 0, Extended(con::SCAN_HOME)},
        {0x23, 0, 0, Extended(con::SCAN_END)},
        {0x2E, 0, 0, Extended(con::SCAN_DEL)},
        {0x1B, 0x1B, 0, 27},                  // ESC
        {0x0D, 0x0D, 0, 13},                  // Enter
        {0x08, 0x08, 0, 8},                   // Backspace
        {0x41, u'a', 0, 'a'},                 // a letter
        {0x41, u'A', con::WIN_SHIFT, 'A'},    // with Shift
        {0xDD, u'å', 0, 0x86},                // å ä ö Å Ä Ö as code page 437
        {0xDE, u'ä', 0, 0x84},                //
        {0xC0, u'ö', 0, 0x94},                //
        {0xDD, u'Å', con::WIN_SHIFT, 0x8F},   //
        {0x32, u'@', altGr, '@'},             // AltGr characters as typed
        {0xE2, u'|', altGr, '|'},             //
        {0x43, 3, con::WIN_LEFT_CTRL, 3},     // Ctrl-C, a key as in the terminal
        {0x58, u'x', con::WIN_LEFT_ALT, -1},  // Alt with a character: no key
        {0x70, 0, con::WIN_SHIFT, -1},        // a named key with a modifier
        {0x26, 0, con::WIN_LEFT_CTRL, -1},    //
        {0x10, 0, con::WIN_SHIFT, -1},        // Shift alone
        {0x45, u'€', altGr, -1},              // not in code page 437
        {0xBA, 0, 0, -1},                     // a dead key's first press
    };
    for (const Case& c : cases)
        EXPECT_EQ(con::WinKey(c.vk, c.unit, c.state), c.key) << "vk " << c.vk << " unit " << int(c.unit);
}

}  // namespace
