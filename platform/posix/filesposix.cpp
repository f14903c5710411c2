// The file module on POSIX systems (and in the browser's C library): every
// open, read and write of a file the program makes, and the primitives under
// the shared read and write loops (fileio.cpp). Uses the operating system
// only (POSIX calls); nothing of the program.
#include "platform/fileio.h"
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// ---- the primitives under the shared loops (fileio.h) ----

namespace io {

long ReadSome(Handle h, uint8_t* buffer, size_t size) {
    for (;;) {
        const ssize_t n = read(h, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

long WriteSome(Handle h, const uint8_t* data, size_t size) {
    for (;;) {
        const ssize_t n = write(h, data, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool CloseOs(Handle h) {
    // On Linux the descriptor is gone even when close reports EINTR.
    return close(h) == 0 || errno == EINTR;
}

void EndPartWay(Fault fault, int sig) { raise(fault == FAULT_KILL ? SIGKILL : sig); }

}  // namespace io

namespace {

using io::Injected;
using io::ReadHandle;
using io::WriteAll;

bool CloseFd(int fd) { return io::CloseOs(fd); }

// Closes fd after a failure without changing errno, which tells the cause.
void CloseKeepingErrno(int fd) {
    const int saved = errno;
    CloseFd(fd);
    errno = saved;
}

int OpenRetrying(const char* name, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = open(name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens a regular file for reading without waiting, then lets it wait as a
// plain descriptor does. Anything that is not a regular file is there but
// cannot be opened as one: -1 with EISDIR for a folder, EACCES for the rest
// (a pipe, a device, a socket), as on Windows.
int OpenRegularFd(const char* name) {
    const int fd = OpenRetrying(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    const bool known = fstat(fd, &info) == 0;
    const int flags = fcntl(fd, F_GETFL);
    if (!known || !S_ISREG(info.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        int error = errno;
        if (known && !S_ISREG(info.st_mode)) error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

Result OpenFailure() { return errno == ENOENT ? MISSING : CANNOT_OPEN; }

// The directory entry of a rename is on the disk only after its directory is.
// Done where the system lets us: a folder the user may write but not read
// cannot be opened, and some file systems cannot sync a directory at all.
// Either way the new file is already in place, so this never fails the save.
void SyncDirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    CloseFd(fd);
}

// Writes a file where it stands, as a plain "create or truncate" would:
// through a symbolic link by the link's own name (the kernel's checks on
// links apply), into the one file of several hard links. Opening never waits
// for the reader of a named pipe. A failure part way leaves the file shorter
// than its content says. sync: the file is forced to the disk before it is
// closed.
Result WriteWhere(const char* name, const uint8_t* data, size_t size, bool create, bool sync) {
    int fd = -1;
    if (Injected() != FAULT_CREATE)
        fd = OpenRetrying(name, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0), 0666);
    if (fd < 0) return CREATE_FAILED;
    // Only a regular file is written: a pipe or a device there is not one.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseKeepingErrno(fd);
        return CREATE_FAILED;
    }
    if (!WriteAll(fd, data, size)) {
        CloseKeepingErrno(fd);
        return WRITE_FAILED;
    }
    const bool synced = !sync || (fsync(fd) == 0 && Injected() != FAULT_SYNC);
    const bool closed = CloseFd(fd) && Injected() != FAULT_CLOSE;
    return synced && closed ? DONE : CLOSE_FAILED;
}

Stamp StampFrom(const struct stat& st) {
    Stamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

// A replaced file stays the owner's: a program run as root (sudo) must not
// leave the user a file the user can no longer write. Where the system does
// not let us (an ordinary user cannot give a file away) the new file stays
// ours, as a plain create would make it.
void KeepOwner(int fd, const struct stat& old) {
    if (old.st_uid == geteuid() && old.st_gid == getegid()) return;
    if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

#ifndef __EMSCRIPTEN__
// How often a lock that is busy is tried again while waiting for it.
constexpr int LOCK_RETRY_MS = 10;

void SleepMs(int ms) {
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

// The lock file, opened for locking: made when missing (readable by all,
// whatever the umask: a lock file another user cannot open keeps that user
// from every save), never through a symbolic link, and only a regular file.
// One that may not be written is opened for reading, which locks as well. -1
// with errno when there is none to be had; notFile then tells that something
// other than a regular file stands by that name (a link, a folder, a pipe, a
// socket, a device), which every user finds alike.
int OpenLockFile(const char* name, bool& notFile) {
    notFile = false;
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    int fd = -1;
    // Made new, or opened as it is: twice, for one removed in between.
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        fd = OpenRetrying(name, O_RDWR | O_CREAT | O_EXCL | flags, 0666);
        if (fd >= 0) {
            const mode_t mask = umask(0);
            umask(mask);
            (void)fchmod(fd, (0666 & ~mask) | 0444);
            break;
        }
        if (errno != EEXIST) break;
        fd = OpenRetrying(name, O_RDWR | flags);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) fd = OpenRetrying(name, O_RDONLY | flags);
        if (fd < 0 && errno != ENOENT) break;
    }
    struct stat st {};
    if (fd < 0) {
        const int saved = errno;
        notFile = lstat(name, &st) == 0 && !S_ISREG(st.st_mode);
        errno = saved;
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        notFile = true;
        CloseFd(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

// The folder a file is in, opened for locking in place of a lock file; -1
// with errno when it cannot be opened.
int OpenFolderOf(const char* name) {
    const std::string path = name;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
#endif

}  // namespace

WriteLock::WriteLock(const char* lockName, int waitMs) {
#ifdef __EMSCRIPTEN__
    // The browser's store has one writer, the page, whose tabs settle their
    // own saves; there is no lock to take, and the turn is always its own.
    (void)lockName;
    (void)waitMs;
    state_ = LOCK_HELD;
#else
    int fd = OpenLockFile(lockName, onFolder_);
    if (fd < 0 && onFolder_) fd = OpenFolderOf(lockName);
    if (fd < 0) {
        error_ = errno != 0 ? errno : EIO;
        return;
    }
    for (int waited = 0;; waited += LOCK_RETRY_MS) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            handle_ = fd;
            state_ = LOCK_HELD;
            return;
        }
        // No locks on this file system: no turn can be taken.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = errno;
            CloseFd(fd);
            return;
        }
        if (waited >= waitMs) break;
        SleepMs(LOCK_RETRY_MS);
    }
    CloseFd(fd);
    state_ = LOCK_BUSY;
#endif
}

WriteLock::~WriteLock() { Release(); }

void WriteLock::Release() {
    // Closing the only descriptor of the lock file lets the lock go.
    if (handle_ >= 0) CloseFd(static_cast<int>(handle_));
    handle_ = -1;
    if (state_ == LOCK_HELD) state_ = LOCK_UNAVAILABLE;
}

namespace {

// The folder of a path (with its '/', or "" for the current one) and the
// name after it.
void SplitPath(const std::string& path, std::string& folder, std::string& base) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes every regular file of the folder of `path` whose name is the base
// name of `path` followed by what `matches` takes; answers how many.
template <typename Matches>
int RemoveMatching(const std::string& path, Matches matches) {
    std::string folder;
    std::string base;
    SplitPath(path, folder, base);
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return 0;
    std::vector<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > base.size() && name.compare(0, base.size(), base) == 0 &&
            matches(std::string_view(name).substr(base.size())))
            found.push_back(folder + name);
    }
    closedir(dir);
    int removed = 0;
    for (const std::string& name : found) {
        struct stat st {};
        if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(name.c_str()) == 0) ++removed;
    }
    return removed;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

#ifndef __EMSCRIPTEN__
// The name a process runs under (its command's name as the system keeps
// it); empty when it cannot be told.
std::string CommandOf(const std::string& pid) {
    std::vector<uint8_t> bytes;
    if (ReadHead(("/proc/" + pid + "/comm").c_str(), 64, bytes) != DONE) return std::string();
    return std::string(bytes.begin(), bytes.end());
}
#endif

// True when process `pid` is alive and may be this program (another run of
// it): a process number that is not alive, or that runs another program, or
// is this process itself, owns no temporary file of a recovery write.
bool LiveRunOfThisProgram(std::string_view digits) {
#ifdef __EMSCRIPTEN__
    (void)digits;
    return false;  // the page is the one program, and this is it
#else
    if (digits.size() > 9) return false;  // no process number is that long
    const std::string text(digits);
    const long pid = std::strtol(text.c_str(), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    const std::string ours = CommandOf("self");
    // Where the system does not tell, a live process may be a run of ours.
    return ours.empty() || CommandOf(text) == ours;
#endif
}

}  // namespace

int RemoveLeftTemps(const char* name) {
    // Replace's names: the file's name, ".tmp" and six letters or digits.
    return RemoveMatching(name, [](std::string_view rest) {
        if (rest.size() != 10 || rest.substr(0, 4) != ".tmp") return false;
        for (const char c : rest.substr(4))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
        return true;
    });
}

int RemoveOrphanTemps(const char* prefix) {
    return RemoveMatching(prefix, [](std::string_view rest) {
        const size_t dash = rest.find('-');
        const std::string_view pid = rest.substr(0, dash);
        if (!AllDigits(pid) || (dash != std::string_view::npos && !AllDigits(rest.substr(dash + 1)))) return false;
        return !LiveRunOfThisProgram(pid);
    });
}

Result ReadHead(const char* name, size_t limit, std::vector<uint8_t>& out, Stamp& stamp) {
    out.clear();
    stamp = Stamp{};
    // A pipe in the file's place must not hold the program up: it reads as
    // what it holds now.
    const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return OpenFailure();
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    const Result result = ReadHandle(fd, limit, out, true);
    if (known) {
        stamp = StampFrom(st);
        stamp.hash = HashBytes(out.data(), out.size());
    }
    return result;
}

Stamp StampOf(const char* name, size_t limit) {
    std::vector<uint8_t> bytes;
    Stamp stamp;
    const Result result = ReadHead(name, limit, bytes, stamp);
    // There but unreadable: known by its identity and times alone.
    if (!stamp.exists && result != MISSING) {
        struct stat st {};
        if (stat(name, &st) == 0) stamp = StampFrom(st);
    }
    return stamp;
}

Result ReadWhole(const char* name, size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    const int fd = OpenRetrying(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return OpenFailure();
    return ReadHandle(fd, limit, out, true);
}

Result ReadStandardInput(size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    return ReadHandle(STDIN_FILENO, limit, out, false);
}

Result ReadBlock(const char* name, void* buffer, size_t size, bool* longer) {
    const int fd = OpenRegularFd(name);
    if (fd < 0) return OpenFailure();
    return io::ReadBlockFrom(fd, buffer, size, longer);
}

Result OpenStream(const char* name, std::FILE*& file) {
    file = nullptr;
    const int fd = OpenRegularFd(name);
    if (fd < 0) return OpenFailure();
    file = fdopen(fd, "rb");
    if (file != nullptr) return DONE;
    CloseKeepingErrno(fd);
    return CANNOT_OPEN;
}

Result CloseStream(std::FILE* file) { return std::fclose(file) == 0 ? DONE : CLOSE_FAILED; }

Result Replace(const char* name, const uint8_t* data, size_t size) {
    struct stat st {};
    // A file marked read-only (no one may write it) stays as it is, for root
    // too, as a read-only file does on every system; a folder is no file.
    if (stat(name, &st) == 0 && (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0))) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        return CREATE_FAILED;
    }
    const bool exists = lstat(name, &st) == 0;
    // A link is written through by its name; a file that is one of several
    // hard links is written where it is, so that the links stay one file.
    if (exists && S_ISLNK(st.st_mode)) return WriteWhere(name, data, size, true, true);
    if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1) return WriteWhere(name, data, size, false, true);
    // A pipe or a device in the file's place is never replaced by a file.
    if (exists && !S_ISREG(st.st_mode)) return CREATE_FAILED;

    mode_t mode = 0;
    if (exists) {
        // A file the user may not write stays as it is, as a plain create
        // over it would fail.
        if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) return CREATE_FAILED;
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    const std::string target = name;
    std::string temp = target + ".tmpXXXXXX";
    const bool tempFails = Injected() == FAULT_CREATE || Injected() == FAULT_TEMP;
    int fd = -1;
    if (tempFails)
        errno = EACCES;
    else
        fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        // A folder that may not be written, with a file in it that may: the
        // file is written in place, as the plain form would. Any other reason
        // (no descriptors, no inodes left) leaves the old file as it is.
        if (exists && (errno == EACCES || errno == EPERM)) return WriteWhere(name, data, size, false, true);
        return CREATE_FAILED;
    }
    // The owner first: a change of owner may clear the set-id bits.
    if (exists) KeepOwner(fd, st);
    if (fchmod(fd, mode) != 0) {
        CloseFd(fd);
        unlink(temp.c_str());
        return CREATE_FAILED;
    }
    if (!WriteAll(fd, data, size)) {
        CloseFd(fd);
        unlink(temp.c_str());
        return WRITE_FAILED;
    }
    const bool synced = fsync(fd) == 0 && Injected() != FAULT_SYNC;
    const bool closed = CloseFd(fd) && Injected() != FAULT_CLOSE;
    if (!synced || !closed || Injected() == FAULT_RENAME || rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return CLOSE_FAILED;
    }
    SyncDirectoryOf(target);
    return DONE;
}

bool Exists(const char* name) {
    struct stat st {};
    return lstat(name, &st) == 0;
}

bool SameFile(const char* a, const char* b) {
    struct stat sa {};
    struct stat sb {};
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Result Rename(const char* from, const char* to) { return rename(from, to) == 0 ? DONE : CREATE_FAILED; }

bool WriteNewFromHandler(const char* temp, const uint8_t* data, size_t size, unsigned mode) {
    // O_EXCL | O_NOFOLLOW: a temporary name that someone has put a link or a
    // file at is never written through.
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode & 07777);
    if (fd < 0) return false;
    errno = 0;
    bool ok = true;
    size_t done = 0;
    while (ok && done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    const int failure = errno;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        const int cause = failure != 0 ? failure : errno;
        unlink(temp);
        errno = cause;
    }
    return ok;
}

void RemoveFromHandler(const char* name) { unlink(name); }

Placed RenameNew(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return PLACED;
    if (errno == EEXIST) return NAME_TAKEN;
    // Not every file system knows the flag: a hard link is made new as well.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return NOT_PLACED;
#endif
    if (link(from, to) == 0) {
        unlink(from);
        return PLACED;
    }
    if (errno == EEXIST) return NAME_TAKEN;
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS && errno != EMLINK) return NOT_PLACED;
    // A file system without hard links either (the browser's store): looked
    // at, then renamed.
    struct stat st {};
    if (lstat(to, &st) == 0) return NAME_TAKEN;
    return rename(from, to) == 0 ? PLACED : NOT_PLACED;
}

Result ReadOwnFile(const char* name, size_t limit, std::vector<uint8_t>& out, Stamp& stamp) {
    out.clear();
    stamp = Stamp{};
    const int fd = OpenRetrying(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? MISSING : CANNOT_OPEN;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseFd(fd);
        return CANNOT_OPEN;
    }
    const Result result = ReadHandle(fd, limit, out, true);
    stamp = StampFrom(st);
    stamp.hash = HashBytes(out.data(), out.size());
    return result;
}

bool IsRegularFile(const char* name) {
    struct stat st {};
    return lstat(name, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSameFile(const char* name, const Stamp& stamp) {
    struct stat st {};
    return stamp.exists && lstat(name, &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<uint64_t>(st.st_dev) == stamp.device && static_cast<uint64_t>(st.st_ino) == stamp.inode;
}

Kind KindOf(const char* name) {
    struct stat st {};
    if (lstat(name, &st) != 0) return errno == ENOENT || errno == ENOTDIR ? KIND_MISSING : KIND_UNKNOWN;
    if (S_ISLNK(st.st_mode)) return KIND_LINK;
    if (!S_ISREG(st.st_mode)) return KIND_NOT_A_FILE;
    return st.st_uid == geteuid() ? KIND_OWN_FILE : KIND_OTHER_OWNER;
}

Result MakeFolder(const char* name) {
    struct stat st {};
    if (stat(name, &st) == 0) return S_ISDIR(st.st_mode) ? DONE : CANNOT_OPEN;
    if (lstat(name, &st) == 0) return CANNOT_OPEN;  // a dangling link
    if (mkdir(name, 0777) == 0) return DONE;
    if (errno == EEXIST) return stat(name, &st) == 0 && S_ISDIR(st.st_mode) ? DONE : CANNOT_OPEN;
    return CREATE_FAILED;
}

std::vector<std::string> FolderNames(const char* folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder);
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::string ModifiedText(const Stamp& stamp) {
    const time_t seconds = static_cast<time_t>(stamp.modifiedNs / 1000000000);
    struct tm local {};
    char text[32];
    if (localtime_r(&seconds, &local) == nullptr || strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
        return "?";
    return text;
}

unsigned NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::string(home) : std::string();
}

Result WriteInPlace(const char* name, const void* data, size_t size) {
    return WriteWhere(name, static_cast<const uint8_t*>(data), size, true, false);
}

Result OpenAppend(const char* name, int& fd) {
    struct stat info {};
    const bool device = stat(name, &info) == 0 && !S_ISREG(info.st_mode);
    const int flags = device ? O_WRONLY | O_NOCTTY : O_WRONLY | O_APPEND | O_CREAT;
    fd = OpenRetrying(name, flags | O_CLOEXEC | O_NONBLOCK, 0666);
    return fd >= 0 ? DONE : CREATE_FAILED;
}

}  // namespace files
