// The seam between what every system shares and what each system gives: the
// few primitives that differ between POSIX, Windows and the browser. Each
// system's own folder implements them (platform/posix/, platform/windows/,
// platform/web/); the files of platform/ itself are written once above
// them and include no system header. Inside platform/ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace os {

// ---- the clock ----

// A clock of milliseconds that never goes back, for limits and the pace of
// waits, and a sleep.
long long NowMs();
void SleepMs(int ms);

// ---- files ----
// Every failure leaves errno as the system set it (Windows' errors told as
// the errno values of other systems).

// An open file: a descriptor on POSIX, a HANDLE on Windows.
using File = intptr_t;
constexpr File NO_FILE = -1;

// How Open opens a name; OPEN_READ and OPEN_WRITE may go together.
enum OpenFlag : unsigned {
    OPEN_READ = 1u << 0,
    OPEN_WRITE = 1u << 1,
    OPEN_APPEND = 1u << 2,     // every write goes to the end
    OPEN_CREATE = 1u << 3,     // made when missing, with the mode given
    OPEN_NEW = 1u << 4,        // made new, never over what is there (EEXIST)
    OPEN_TRUNCATE = 1u << 5,   // emptied (a regular file)
    OPEN_NO_FOLLOW = 1u << 6,  // the name itself, never what a link leads to (ELOOP)
    OPEN_NO_WAIT = 1u << 7,    // opening never waits (for a pipe's other end), nor reading or writing
    OPEN_REGULAR = 1u << 8,    // only a regular file, opened without waiting: else EISDIR for a
                               // folder, EACCES for the rest (a pipe, a device, a socket)
    OPEN_FOLDER = 1u << 9,     // a folder, to lock it
};
// NO_FILE when it cannot be opened; a folder (EISDIR) is opened only as
// OPEN_FOLDER asks. Where open files are shared or not (Windows), one made
// new to write alone (OPEN_NEW without OPEN_READ) is shared with no other
// opener, one truncated only with readers, the rest with all.
File Open(const char* name, unsigned flags, unsigned mode = 0666);
// Reads up to size bytes: how many came, 0 at the end (of a pipe too, once
// its writer has closed it), -1 at an error. An interrupted read is tried
// again.
long ReadSome(File file, uint8_t* buffer, size_t size);
// Writes up to size bytes: how many went, -1 at an error.
long WriteSome(File file, const uint8_t* data, size_t size);
// Forces what was written to the disk.
bool Sync(File file);
// False when the system reports a failure; the file is closed either way.
bool Close(File file);
// The program's standard input, left open.
File StandardInput();
// The open file as a C stream to read, or as the C library's descriptor to
// write to; on failure it is closed, and null or -1 given.
std::FILE* ReadStream(File file);
int WriteDescriptor(File file);

// What is there by a name, or what an open file is.
enum Kind { REGULAR, FOLDER, LINK, OTHER };
struct Info {
    Kind kind = OTHER;
    uint64_t device = 0;  // device and inode (a volume and a file index) tell a file
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;  // since 1970, UTC
    uint64_t links = 1;      // the names the file has
    unsigned mode = 0666;    // the permission bits (0444 for a read-only file on Windows)
    uint32_t owner = 0;      // the user and group that own it (UserId() and GroupId() where
    uint32_t group = 0;      // the system tells none)
};
// follow: what a link leads to, else the link itself. False (errno ENOENT
// or ENOTDIR when nothing is there) when it cannot be looked at.
bool InfoOf(const char* name, bool follow, Info& info);
bool InfoOf(File file, Info& info);
// True when this user may write the file (a read-only file may not).
bool MayWrite(const char* name);
// The user and group this program runs as.
uint32_t UserId();
uint32_t GroupId();
// Gives an open file an owner and group (uint32_t(-1): leave it), and
// permission bits; where the system has neither, nothing is done.
bool SetOwner(File file, uint32_t owner, uint32_t group);
bool SetMode(File file, unsigned mode);
// The permission bits a new file gets here (0666 less the umask).
unsigned NewFileMode();

// A new file beside `name`, open to write, named `name`, ".tmp" and six
// letters or digits (temp gets the name); NO_FILE when none can be made.
File MakeTempBeside(const char* name, std::string& temp);
// What putting a file in place came to.
enum Put { PUT, PUT_FAILED, PUT_IN_USE };
// Gives the closed temporary file the name `name`, over what is there, in one
// step that is on the disk when it returns. Where an open file cannot be
// replaced (Windows), a file another program holds open is waited for a
// moment, then PUT_IN_USE (errno EBUSY); the old file's attributes stay.
Put PutInPlace(const char* temp, const char* name);
// Gives a file a new name, over what is there.
bool Rename(const char* from, const char* to);
// Gives a file a new name only where nothing is there by it (EEXIST), in one
// step. Safe in a signal handler, as Open, WriteSome, Sync, Close and Remove
// are (with no more than OPEN_WRITE, OPEN_NEW and OPEN_NO_FOLLOW).
bool RenameNoReplace(const char* from, const char* to);
bool Remove(const char* name);
bool MakeFolder(const char* name);
// The names in a folder, "." and ".." too where the system gives them; empty
// when it cannot be read.
std::vector<std::string> FolderNames(const char* folder);
// True for a name that can only be a device (Windows' \\.\LPT1 or a
// printer's share \\server\name that is no file).
bool NamesADevice(const char* name);

// Takes the lock on an open file without waiting: 0 when taken, EAGAIN when
// another holds it, otherwise why none can be had (no locks here).
int TryLock(File file);
// Lets a lock go before its file is closed, where the system wants that.
void Unlock(File file);
// True where the program is the only writer of its files (the browser's
// store, which the page's tabs share and settle between themselves): no lock
// is taken there.
bool OnlyWriter();
// True when process `pid` is alive, is not this one, and may be another run
// of this program (where the system does not tell what runs, any may be).
bool MayBeRunOfThisProgram(uint64_t pid);
// A time in the local zone.
struct LocalTime {
    int year, month, day, hour, minute;
};
bool LocalTimeOf(int64_t unixSeconds, LocalTime& local);
// The folder the program runs in, and the user's home folder, as absolute
// paths; empty when they cannot be told.
std::string CurrentFolder();
std::string HomeFolder();
// Ends the program part way through a write, for the tests: sends it sig,
// or with 0 kills it outright (Windows ends it either way).
void EndPartWay(int sig);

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

// The console is an object of each system's, as each keeps a state of its
// own (a curses screen, the console's handles) and the tests record one:
// os::ConsoleDevice, in consoledevice.h.

}  // namespace os
