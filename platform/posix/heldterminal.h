// What an ending signal gives back to a POSIX terminal: its modes and the
// bytes that take it out of the program's screen, recorded by the terminal
// backend beforehand (see platform/signals.h).
#pragma once

#include <termios.h>

#include <cstddef>

#include "platform/signals.h"

namespace con {

// What a signal puts back from now on: the modes of the terminal on fd and
// the bytes that take it out of the program's screen (at most MAX_RESET_BYTES;
// a longer reset is refused with false and the previous one stays). May be
// called again (after a resize); a signal meanwhile sees the old or the new
// record whole.
constexpr size_t MAX_RESET_BYTES = 512;
bool HoldTerminal(int fd, const termios& modes, const char* reset, size_t length);

}  // namespace con
