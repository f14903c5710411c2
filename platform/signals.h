// Signals that would end the program: the terminal is given back first. The
// handler does only what is safe in a signal handler: it keeps the last words,
// gives back the terminal as recorded beforehand, then ends the process by
// the same signal. On Windows the console's control events (Ctrl-C and
// Ctrl-Break where the console does not hand them over as keys, the window
// closed, the user logging off, the machine shutting down) take the signals'
// place, with the console given back instead of a terminal. Written once over
// each system's primitives (platform/os.h); the POSIX terminal's record of its
// modes and reset bytes is platform/posix/heldterminal.h.
#pragma once

#include <cstddef>

namespace con {

// Once per process: a handler for every signal whose default action ends the
// process (TERM, HUP, INT, QUIT, USR1, USR2, ALRM, VTALRM, PROF, XCPU, PIPE,
// the faults, the real-time signals ...). Signals ignored at start (nohup)
// stay ignored. SIGXFSZ is caught and does nothing, so that a write past the
// file-size limit fails as a write error instead of ending the program.
void InstallSignalHandlers();

// What an ending signal or event calls from now on to give the terminal or
// the console back: safe in a signal handler and on the event's own thread.
// May be called again (after a resize).
void HoldTerminal(void (*restore)());
// The terminal has been given back the normal way: signals leave it alone.
void ReleaseTerminal();
// Gives the held terminal back now, once, as a signal does; safe in a signal
// handler. False when nothing was held.
bool RestoreHeldTerminal();

// What the program keeps when it is ended from outside (a signal, a lost
// terminal, a system error): the program's hook runs once, before the
// terminal is given back, and may save what would be lost. It must do only
// what is safe in a signal handler. It answers what to tell the user: a line
// for standard error, written once the terminal is given back, and a short
// text for the screen (either may be null).
struct LastWords {
    const char* message = nullptr;
    const char* screenText = nullptr;
};
using LastWordsHook = LastWords (*)();
void SetLastWordsHook(LastWordsHook hook);
// Runs the hook the first time it is called, with every ending signal from
// outside held back meanwhile; later calls answer the same words without
// running it again. Safe in a signal handler.
LastWords KeepBeforeEnd();
// Writes the message of KeepBeforeEnd to standard error, once; nothing when
// the hook has not run or had nothing to say. Safe in a signal handler.
void TellLastWords();

// Writes all of p to fd, going on after an interrupted write and giving up at
// an error; safe in a signal handler.
void WriteAllRaw(int fd, const char* p, size_t left);

// While one lives, every signal that would end the program from outside is
// held back (TERM, HUP, INT, QUIT, USR1, USR2, ALRM, VTALRM, PROF, XCPU,
// PIPE, IO, PWR, the real-time signals ...: all whose default action ends
// the process, but the faults and an abort); they act when it ends. For the
// few moments a file is being replaced, so that no temporary file is left
// behind, and while the last words are kept. Safe in a signal handler.
// The signal handlers hold back the same signals while they run.
class SignalsHeldBack {
public:
    SignalsHeldBack();
    ~SignalsHeldBack();
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
};

// Ends the process by `sig`, its default action, even where it is held back.
void EndBySignal(int sig);

}  // namespace con
