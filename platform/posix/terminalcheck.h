// Whether the terminal named by TERM can show a full screen at all. Kept apart
// from the backend: the terminfo header defines a macro for every capability
// name. Uses curses and terminfo, in its source only.
#pragma once

namespace con {

enum class TerminalKind {
    USABLE,           // cursor addressing: the screen can be drawn
    UNKNOWN,          // no terminfo entry (curses will say so)
    NO_CURSOR_MOVES,  // known, but cannot place the cursor (TERM=dumb)
};

// Looks the terminal of fd up without changing it or writing to it.
TerminalKind CheckTerminal(int fd);

}  // namespace con
