// The seam between what every system shares and what each system gives: the
// few primitives that differ between POSIX, Windows and the browser. Each
// system's own folder implements them (platform/posix/, platform/windows/,
// platform/web/); the files of platform/ itself are written once above
// them and include no system header. Inside platform/ only.
#pragma once

#include <cstddef>
#include <string>

namespace os {

// ---- files ----

// ---- the ending signals and the console's events ----

// Once: every signal whose default action ends the process (on Windows the
// console's ending events: Ctrl-C and Ctrl-Break where the console does not
// hand them over as keys, the window closed, a log-off, a shutdown) runs
// onEnding and then ends the process as it would have ended: by the same
// signal sent again, or with the status of an interrupted program. On POSIX
// onEnding runs in a signal handler with the ending signals from outside held
// back; a signal ignored at start stays ignored, and SIGXFSZ is caught and
// does nothing (a write past the file-size limit fails). On Windows it runs on
// the event's own thread with the hold below taken and the main thread
// stopped where it was.
void InstallEndingHandlers(void (*onEnding)());
// Holds back every ending signal from outside (every one but a fault and an
// abort), or the console's ending events, until the matching ReleaseEnding;
// the holds nest, and the signals act when the outermost is released. Safe
// in a signal handler.
void HoldEnding();
void ReleaseEnding();
// Ends the process by sig, its default action, even where it is held back
// (on Windows as on Ctrl-C).
void EndBySignal(int sig);
// Writes up to n bytes to fd (on Windows 1 is the standard output's handle and
// 2 the standard error's) as a signal handler may: how many went, or
// WRITE_INTERRUPTED, or 0 or less when nothing more can go.
constexpr long WRITE_INTERRUPTED = -2;
long WriteRawSome(int fd, const char* p, size_t n);

// ---- the printer and other processes ----

// The characters that end a folder's name in a path ("/", on Windows "\\" too).
const char* PathSeparators();
// A steady clock's milliseconds, for limits and the pace of waits.
long long NowMs();
// The value of an environment variable, as UTF-8; false when it is not set.
bool EnvironmentValue(const char* name, std::string& value);

// Where the printer's bytes go: a file or device, the pipe to a command, or a
// job of the system's print spooler. Each system's own.
struct PrinterLine;
// The line to a file or device that the file module opened to append to
// (files::OpenAppend); the line takes fd over.
PrinterLine* PrinterFileLine(int fd);
// Starts the printer's command (POSIX: run with /bin/sh -c, in a process group
// of its own, its output to the null device), or for null the spooler's job of
// raw bytes on the default printer; null when it cannot start (the browser
// starts nothing, Windows no command), with nothing left open or running.
PrinterLine* StartPrinterCommand(const char* command);
// Hands up to n bytes to the line without waiting: how many it took, 0 when it
// takes none now, -1 at a failure. Bytes not taken yet are handed over again
// as they were (Windows writes them on a thread of its own meanwhile).
long WritePrinterSome(PrinterLine* line, const char* data, size_t n);
// Waits up to ms for the line to take bytes again.
void WaitPrinterWritable(PrinterLine* line, int ms);
// Closes the line's input (the file, the command's pipe, the spooler's job):
// false at a failure. givenUp: the line has failed, and a closing that takes
// its time is left to end by itself.
bool EndPrinterInput(PrinterLine* line, bool givenUp);
// True once the command, or the closing, has ended (at once for a file).
bool PrinterEnded(PrinterLine* line);
// Waits up to ms for PrinterEnded.
void WaitPrinterEnd(PrinterLine* line, int ms);
// Ends a command that has failed, with whatever it started, or gives up on a
// closing that does not end.
void StopPrinter(PrinterLine* line);
// Lets the line go, with no descriptor and no process left: false when its
// command ended with a failure or a non-zero status, or its closing failed.
bool ClosePrinterLine(PrinterLine* line);

// ---- the console ----

}  // namespace os
