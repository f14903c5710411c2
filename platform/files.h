// Files as the program reads and writes them, every one through here: a file
// read in one piece (the row file, an odds file), a block read from the start
// of a table, a file replaced in one piece so that a failed or interrupted
// write never leaves a half-written file in place of the old one (the row
// file, an export), a file written in place (the result file), a file or
// device opened to append to (the printer), and a stream opened without
// waiting (the help text). Uses the operating system only.
//
// Every failure leaves errno as the system set it, for a message that names
// the cause.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace files {

enum Result {
    DONE,
    MISSING,        // not there
    CANNOT_OPEN,    // there, but cannot be opened as asked (no permission, a loop of
                    // links, not a regular file where only one will do)
    READ_FAILED,    // reading stopped with an error; what came is kept
    SHORT,          // ended before the bytes asked for
    CLOSE_FAILED,   // read whole, or written whole, but not closed (or put in place) cleanly
    CREATE_FAILED,  // the file to write could not be created or opened
    WRITE_FAILED,   // not every byte was written
    IN_USE,         // another program held the file open for the whole of a replace's wait,
                    // where an open file cannot be replaced (Windows): nothing written
};

// ---- knowing a file again ----

// What a file was when the program read it: which file (device and inode),
// its size and modification time, and a hash of its first bytes. Two stamps
// that differ mean another program has written or replaced the file since.
struct Stamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    uint64_t hash = 0;
    bool operator==(const Stamp&) const = default;
};
// The stamp of `name` as it is now (followed through a link), its first
// `limit` bytes hashed. A file that is not there has exists false.
Stamp StampOf(const char* name, size_t limit);
// The hash a stamp takes of a file's bytes (64-bit FNV-1a).
uint64_t HashBytes(const uint8_t* data, size_t size);
// Where the folder is a copy of a storage that other programs write too (the
// browser's storage, which every tab of the page shares), brings `name` up to
// date with what is stored there, so that a stamp taken next knows another
// program's write; elsewhere it does nothing. The backend that keeps such a
// copy installs what it does.
using RefreshHook = void (*)(const char* name);
void SetRefreshHook(RefreshHook hook);
void Refresh(const char* name);

// ---- reading ----

// Reads the file's first `limit` bytes (fewer when it is shorter) into out,
// never waiting: a pipe in the file's place reads as what it holds now (an
// empty one with no writer as empty; one whose writer has not written fails).
// MISSING only when the file is not there; one that is there but cannot be
// opened is CANNOT_OPEN. The file is always closed before this returns.
Result ReadHead(const char* name, size_t limit, std::vector<uint8_t>& out);
// The same, and when the file was opened the stamp of what was read (its
// hash taken over the bytes that came); otherwise stamp has exists false.
Result ReadHead(const char* name, size_t limit, std::vector<uint8_t>& out, Stamp& stamp);

// The same, waiting as a plain read does: a pipe is read until its writer
// closes it.
Result ReadWhole(const char* name, size_t limit, std::vector<uint8_t>& out);
// Standard input, read the same way; it stays open.
Result ReadStandardInput(size_t limit, std::vector<uint8_t>& out);

// Reads exactly size bytes from offset 0 of the file into buffer. Only a
// regular file is read: a named pipe, a device or anything else is
// CANNOT_OPEN, as is an unusable path; a missing file is MISSING. Fewer bytes
// than size is SHORT. Bytes after them are never read, but when `longer` is
// given it tells whether the file holds at least one more byte.
Result ReadBlock(const char* name, void* buffer, size_t size, bool* longer = nullptr);

// Opens a regular file as a binary stream for reading, never waiting: a named
// pipe, a device or anything else that is not a regular file is CANNOT_OPEN.
// file is null unless DONE. The stream is given back with CloseStream.
Result OpenStream(const char* name, std::FILE*& file);
// DONE, or CLOSE_FAILED; the stream is gone either way.
Result CloseStream(std::FILE* file);

// ---- writing ----

// Writes data to `name`. Wherever it can, atomically: to a new file beside
// `name`, renamed over it once it is whole and on the disk, so that on any
// failure the old file stays as it was and the new one is removed. An existing
// file keeps its permission bits, and its owner and group where the system
// lets us set them (a program run as root leaves a user's file the user's);
// a new one gets those of a plain create.
// Where that cannot be done the file is written in place, as a plain "create
// or truncate" would (truncate, write, fsync): a symbolic link is written
// through by its own name, a file with several hard links stays one file, and
// a file the user may write in a folder where no new file can be made is
// written where it stands. A failure part way through an in-place write
// leaves the file truncated to what was written. A file marked read-only
// (writable by no one; on Windows its read-only attribute) is never replaced,
// by root neither, and a folder is no file: CREATE_FAILED, with EACCES and
// EISDIR. Where an open file cannot be replaced (Windows), a file another
// program holds open is waited for a moment, then IN_USE.
Result Replace(const char* name, const uint8_t* data, size_t size);

// Creates or truncates `name` and writes data to it, as a plain "create or
// truncate" would, without forcing it to the disk. Opening never waits for the
// reader of a named pipe, and only a regular file is written: a pipe, a device
// or a socket in its place is CREATE_FAILED. A failure part way leaves the
// file truncated to what was written.
Result WriteInPlace(const char* name, const void* data, size_t size);

// Opens `name` to write to without ever waiting, for a target that takes
// bytes as it can (the printer): a regular file, or a new one, is appended
// to; anything else (a device, a named pipe) is opened as it is, and opening
// does not wait for the reader of a named pipe. The descriptor stays
// non-blocking and close-on-exec. fd is -1 unless DONE (else CREATE_FAILED).
Result OpenAppend(const char* name, int& fd);

// True when something is there by that name (a dangling link too).
bool Exists(const char* name);
// True when both names lead to one existing file (also through links).
bool SameFile(const char* a, const char* b);
// Gives a file a new name in the same file system; DONE or CREATE_FAILED.
Result Rename(const char* from, const char* to);

// What RenameNew came to.
enum Placed {
    PLACED,      // the file has its new name
    NAME_TAKEN,  // something is there by that name (a dangling link too): nothing changed
    NOT_PLACED,  // the rename failed for another reason: nothing changed
};
// Gives `from` the name `to` only where nothing is there by that name, in one
// step that never replaces what another program puts there meanwhile. Safe in
// a signal handler.
Placed RenameNew(const char* from, const char* to);

// Reads, as ReadHead does, a file the program writes itself and takes back
// (a recovery file): never through a symbolic link, and only a regular file;
// anything else in its place is CANNOT_OPEN. stamp is that of the file read.
Result ReadOwnFile(const char* name, size_t limit, std::vector<uint8_t>& out, Stamp& stamp);
// True when `name` is a regular file itself (not a link to one).
bool IsRegularFile(const char* name);
// True when `name` is still the regular file that stamp was taken of (the
// same device and inode, not a link to it).
bool IsSameFile(const char* name, const Stamp& stamp);
// What is there by a name, as a program that keeps its own files in a folder
// must know before it writes one or takes one back: never through a link.
enum Kind {
    KIND_MISSING,      // nothing is there (no dangling link either)
    KIND_OWN_FILE,     // a regular file of the user who runs the program
    KIND_LINK,         // a symbolic link (or another kind of reparse point), whatever it leads to
    KIND_NOT_A_FILE,   // a folder, a named pipe, a device, a socket
    KIND_OTHER_OWNER,  // a regular file that belongs to another user
    KIND_UNKNOWN,      // cannot be looked at (errno tells why)
};
Kind KindOf(const char* name);
// Makes the folder `name` when it is not there. DONE when it is a folder now
// (a link to a folder counts); CANNOT_OPEN when something else has the name;
// CREATE_FAILED when it cannot be made (errno tells why).
Result MakeFolder(const char* name);
// The names in a folder (no "." or ".."), in no order; empty when it cannot
// be read.
std::vector<std::string> FolderNames(const char* folder);
// When the file of a stamp was last written, in local time: "2026-12-15 19:40".
std::string ModifiedText(const Stamp& stamp);

// ---- one writer at a time ----

// What taking a WriteLock came to.
enum LockState {
    LOCK_HELD,         // this process holds it until the WriteLock ends or lets it go
    LOCK_BUSY,         // another process held it for the whole wait
    LOCK_UNAVAILABLE,  // no lock can be had (Error() tells why): nothing is held, and the
                       // caller writes nothing; also what a lock let go is
};

// An advisory lock that every writer of one file holds from the moment it
// checks the file to the moment the new one is in place, so that two programs
// never interleave their checks and writes. It is taken on a lock file of its
// own beside the data file, never on the data file itself: a replace renames a
// new file over that one, and a lock on the old one would go with it. The lock
// file is made when missing (never through a symbolic link, as a regular file
// only, readable by all whatever the umask, so that every user who may write
// the data file can open it) and is left in place afterwards: removing it
// would let two programs lock two different files of one name. The operating
// system lets the lock go when its holder ends in any way, so a lock left by a
// killed program never holds up the next one. Advisory: only the program's
// own writers keep to it.
// Every writer must lock the same thing whoever runs it, so the choice never
// depends on the user's permissions: a regular lock file (or none) is the
// lock, and one that cannot be opened or made (another user's file this user
// may not read, a folder this user may not write) is no lock at all, never
// a reason to lock something else. Where something other than a regular file
// stands by the lock file's name (a link, a folder, a pipe, a socket), which
// every user sees alike, the folder is locked in its place, and a user who
// may not open the folder gets no lock. Where the file system has no locks,
// there is none either (nor where a folder takes none: Windows).
class WriteLock {
public:
    // Takes the lock on `lockName`, trying for up to waitMs milliseconds.
    WriteLock(const char* lockName, int waitMs);
    // Lets the lock go, if still held.
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    LockState State() const { return state_; }
    bool Held() const { return state_ == LOCK_HELD; }
    // Why no lock could be had (an errno value; 0 when one was held or busy).
    int Error() const { return error_; }
    // True when the lock file's name is taken by something other than a
    // regular file, so that the folder is what is locked (or could not be).
    bool OnFolder() const { return onFolder_; }
    // Lets it go now (State() is then LOCK_UNAVAILABLE); nothing when not held.
    void Release();

private:
    intptr_t handle_ = -1;  // what holds the lock: a descriptor, or a handle where the system has those
    LockState state_ = LOCK_UNAVAILABLE;
    int error_ = 0;
    bool onFolder_ = false;
};

// ---- what a writer killed part way leaves ----

// Removes the temporary files that Replace made beside `name` and that a
// writer killed part way left behind. Only for a caller that holds the lock
// every writer of `name` holds while it replaces the file: no live writer
// then owns one. Answers how many were removed.
int RemoveLeftTemps(const char* name);
// Removes the temporary files named `prefix` and a process number (and
// "-N" after it), as the recovery writes of WriteNewFromHandler name them,
// whose process is no longer running this program: a number that is not
// alive, one that has come round to another program, and this process's own
// (it has written none yet). Answers how many were removed.
int RemoveOrphanTemps(const char* prefix);

// ---- written from a signal handler ----

// Writes data to `temp`, a file made new (never through a link, never over
// anything there) with the permission bits `mode`, and forces it to the disk,
// with only calls that are safe in a signal handler. On any failure the
// temporary file is removed and false is returned, errno telling why (EEXIST:
// something is there by that name already). RenameNew then gives it
// its name, and RemoveFromHandler takes it away when none is free.
bool WriteNewFromHandler(const char* temp, const uint8_t* data, size_t size, unsigned mode);
// Removes a file by name; safe in a signal handler.
void RemoveFromHandler(const char* name);
// The permission bits a new file gets here (0666 less the umask).
unsigned NewFileMode();
// The folder the program runs in, and the user's home folder ($HOME), as
// absolute paths; empty when they cannot be told.
std::string CurrentFolder();
std::string HomeFolder();
// What the system's own paths put between a folder and a name in it, as a
// path made of one of those folders and a name is written for the user.
#ifdef _WIN32
constexpr char FOLDER_SEPARATOR = '\\';
#else
constexpr char FOLDER_SEPARATOR = '/';
#endif
// Every character that ends a folder's name in a path: '/', and on Windows
// '\\' as well.
constexpr const char* FOLDER_SEPARATORS = FOLDER_SEPARATOR == '/' ? "/" : "/\\";

// ---- for the tests ----

// Makes one step of the file operations fail until reset.
enum Fault {
    FAULT_NONE,
    FAULT_READ,        // reading fails after `afterBytes` bytes
    FAULT_READ_CLOSE,  // closing after reading fails
    FAULT_CREATE,      // the new file cannot be created, nor the old one opened
    FAULT_WRITE,       // writing fails after `afterBytes` bytes (disk full)
    FAULT_SYNC,        // flushing the new file to the disk fails
    FAULT_CLOSE,       // closing the new file fails
    FAULT_RENAME,      // putting the new file in place fails
    FAULT_KILL,        // the process dies after `afterBytes` bytes are written
    FAULT_TEMP,        // no temporary file can be made (a folder that may not be written)
    FAULT_SIGNAL,      // `sig` is sent to the process after `afterBytes` bytes are written
};
void InjectFault(Fault fault, size_t afterBytes = 0, int sig = SIGTERM);

}  // namespace files
