// The file primitives (os.h) on POSIX systems, and in the browser's C
// library: descriptors, stat, mkostemp, rename, flock. Nothing of the
// program, nor of the file module above them (files.cpp).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/os.h"

namespace os {
namespace {

int OpenRetrying(const char* name, int flags, mode_t mode) {
    int fd = -1;
    do {
        fd = open(name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

Kind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return REGULAR;
    if (S_ISDIR(mode)) return FOLDER;
    if (S_ISLNK(mode)) return LINK;
    return OTHER;
}

void InfoFrom(const struct stat& st, Info& info) {
    info.kind = KindOfMode(st.st_mode);
    info.device = static_cast<uint64_t>(st.st_dev);
    info.inode = static_cast<uint64_t>(st.st_ino);
    info.size = static_cast<uint64_t>(st.st_size);
    info.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.links = static_cast<uint64_t>(st.st_nlink);
    info.mode = static_cast<unsigned>(st.st_mode & 07777);
    info.owner = static_cast<uint32_t>(st.st_uid);
    info.group = static_cast<uint32_t>(st.st_gid);
}

// The folder of a path, for opening it.
std::string FolderOf(const char* name) {
    const std::string path = name;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The directory entry of a rename is on the disk only after its directory is.
// Done where the system lets us: a folder the user may write but not read
// cannot be opened, and some file systems cannot sync a directory at all.
// Either way the new file is already in place, so this never fails the save.
void SyncFolderOf(const char* name) {
    const int fd = open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    Close(fd);
}

#ifndef __EMSCRIPTEN__
// The name a process runs under (its command's name as the system keeps
// it); empty when it cannot be told.
std::string CommandOf(const std::string& pid) {
    const int fd = OpenRetrying(("/proc/" + pid + "/comm").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0) return std::string();
    char text[64];
    const long n = ReadSome(fd, reinterpret_cast<uint8_t*>(text), sizeof text);
    Close(fd);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}
#endif

}  // namespace

File Open(const char* name, unsigned flags, unsigned mode) {
    int how = (flags & OPEN_WRITE) == 0 ? O_RDONLY : (flags & OPEN_READ) != 0 ? O_RDWR : O_WRONLY;
    how |= O_CLOEXEC | O_NOCTTY;
    if ((flags & OPEN_APPEND) != 0) how |= O_APPEND;
    if ((flags & OPEN_CREATE) != 0) how |= O_CREAT;
    if ((flags & OPEN_NEW) != 0) how |= O_CREAT | O_EXCL;
    if ((flags & OPEN_TRUNCATE) != 0) how |= O_TRUNC;
    if ((flags & OPEN_NO_FOLLOW) != 0) how |= O_NOFOLLOW;
    if ((flags & (OPEN_NO_WAIT | OPEN_REGULAR)) != 0) how |= O_NONBLOCK;
    if ((flags & OPEN_FOLDER) != 0) how |= O_DIRECTORY;
    const int fd = OpenRetrying(name, how, static_cast<mode_t>(mode));
    if (fd < 0 || (flags & OPEN_FOLDER) != 0) return fd;
    if ((flags & OPEN_REGULAR) == 0) {
        // A folder is no file to read, as on Windows: it cannot be opened.
        struct stat st {};
        if ((flags & OPEN_WRITE) != 0 || fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return fd;
        close(fd);
        errno = EISDIR;
        return NO_FILE;
    }
    // Only a regular file: anything else is there but cannot be opened as
    // one (EISDIR for a folder, EACCES for the rest, as on Windows). Once
    // known to be one it waits as a plain descriptor does.
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    const int was = fcntl(fd, F_GETFL);
    if (known && S_ISREG(st.st_mode) &&
        ((flags & OPEN_NO_WAIT) != 0 || (was >= 0 && fcntl(fd, F_SETFL, was & ~O_NONBLOCK) == 0)))
        return fd;
    int error = errno;
    if (known && !S_ISREG(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    close(fd);
    errno = error;
    return NO_FILE;
}

long ReadSome(File file, uint8_t* buffer, size_t size) {
    for (;;) {
        const ssize_t n = read(static_cast<int>(file), buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

long WriteSome(File file, const uint8_t* data, size_t size) {
    for (;;) {
        const ssize_t n = write(static_cast<int>(file), data, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool Sync(File file) { return fsync(static_cast<int>(file)) == 0; }

bool Close(File file) {
    // On Linux the descriptor is gone even when close reports EINTR.
    return close(static_cast<int>(file)) == 0 || errno == EINTR;
}

File StandardInput() { return STDIN_FILENO; }

std::FILE* ReadStream(File file) {
    std::FILE* stream = fdopen(static_cast<int>(file), "rb");
    if (stream == nullptr) {
        const int saved = errno;
        Close(file);
        errno = saved;
    }
    return stream;
}

int WriteDescriptor(File file) { return static_cast<int>(file); }

bool InfoOf(const char* name, bool follow, Info& info) {
    struct stat st {};
    if ((follow ? stat(name, &st) : lstat(name, &st)) != 0) return false;
    InfoFrom(st, info);
    return true;
}

bool InfoOf(File file, Info& info) {
    struct stat st {};
    if (fstat(static_cast<int>(file), &st) != 0) return false;
    InfoFrom(st, info);
    return true;
}

bool MayWrite(const char* name) { return faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0; }

uint32_t UserId() { return static_cast<uint32_t>(geteuid()); }

uint32_t GroupId() { return static_cast<uint32_t>(getegid()); }

bool SetOwner(File file, uint32_t owner, uint32_t group) {
    return fchown(static_cast<int>(file), static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0;
}

bool SetMode(File file, unsigned mode) { return fchmod(static_cast<int>(file), static_cast<mode_t>(mode)) == 0; }

unsigned NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

File MakeTempBeside(const char* name, std::string& temp) {
    temp = std::string(name) + ".tmpXXXXXX";
    return mkostemp(temp.data(), O_CLOEXEC);
}

Put PutInPlace(const char* temp, const char* name) {
    if (rename(temp, name) != 0) return PUT_FAILED;
    SyncFolderOf(name);
    return PUT;
}

bool Rename(const char* from, const char* to) { return rename(from, to) == 0; }

bool RenameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    // Not every file system knows the flag: a hard link is made new as well.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    if (link(from, to) == 0) {
        unlink(from);
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS && errno != EMLINK) return false;
    // A file system without hard links either (the browser's store): looked
    // at, then renamed.
    struct stat st {};
    if (lstat(to, &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (rename(from, to) == 0) return true;
    if (errno == EEXIST) errno = EIO;
    return false;
}

bool Remove(const char* name) { return unlink(name) == 0; }

bool MakeFolder(const char* name) { return mkdir(name, 0777) == 0; }

std::vector<std::string> FolderNames(const char* folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder);
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

bool NamesADevice(const char*) { return false; }

#ifdef __EMSCRIPTEN__
// The browser's store has one writer, the page, whose tabs settle their own
// saves: no lock is taken there.
bool OnlyWriter() { return true; }
int TryLock(File) { return 0; }
#else
bool OnlyWriter() { return false; }

int TryLock(File file) {
    if (flock(static_cast<int>(file), LOCK_EX | LOCK_NB) == 0) return 0;
    return errno == EWOULDBLOCK || errno == EINTR ? EAGAIN : errno;
}
#endif

// Closing the only descriptor of the lock file lets the lock go.
void Unlock(File) {}

long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(int ms) {
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

bool MayBeRunOfThisProgram(uint64_t pid) {
#ifdef __EMSCRIPTEN__
    (void)pid;
    return false;  // the page is the one program, and this is it
#else
    if (pid == 0 || pid > 0x7fffffff || pid == static_cast<uint64_t>(getpid())) return false;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    const std::string ours = CommandOf("self");
    // Where the system does not tell, a live process may be a run of ours.
    return ours.empty() || CommandOf(std::to_string(pid)) == ours;
#endif
}

bool LocalTimeOf(int64_t unixSeconds, LocalTime& local) {
    const time_t seconds = static_cast<time_t>(unixSeconds);
    struct tm t {};
    if (localtime_r(&seconds, &t) == nullptr) return false;
    local = LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
    return true;
}

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::string(home) : std::string();
}

void EndPartWay(int sig) { raise(sig == 0 ? SIGKILL : sig); }

}  // namespace os
