// The terminfo look-up of the terminal check. Uses curses and terminfo.
#include "platform/posix/terminalcheck.h"

#include <curses.h>
#include <term.h>

namespace con {

TerminalKind CheckTerminal(int fd) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return TerminalKind::UNKNOWN;
    const char* cup = tigetstr("cup");
    const bool moves = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && *cup != '\0';
    // Given back, so that curses starts afresh.
    del_curterm(cur_term);
    return moves ? TerminalKind::USABLE : TerminalKind::NO_CURSOR_MOVES;
}

}  // namespace con
