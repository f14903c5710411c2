// The terminal backend: the screen in a real terminal (through ncursesw) or a
// Windows console. Only the program's entry point starts it. Uses the backend
// interface; the device's system calls stay inside its own folder.
#pragma once

#include "platform/backend.h"

namespace con {

// Puts the terminal into the program's mode and returns the backend, or
// nullptr (with a message on stderr) when standard input and output are not a
// terminal, or a terminal that cannot show a full screen (unknown TERM, or one
// without cursor addressing such as TERM=dumb).
Backend* StartTerminal();
// A normal end: the terminal's modes are restored, the last screen stays
// visible and the shell prompt comes at column 1 of line 24.
void StopTerminal();
// Asked while the window is too small to show the screen: true when leaving
// now would lose something (the program's unsaved rows). Ctrl-C at the
// notice then has to be pressed twice. Without it nothing counts as unsaved.
void SetUnsavedQuery(bool (*unsaved)());

}  // namespace con
