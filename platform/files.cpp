#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

namespace con {
namespace {

FileFault g_fault = FAULT_NONE;
size_t g_afterBytes = 0;

// How many bytes the next read or write may move, after the injected faults:
// 0 means the step fails here.
size_t Allowed(FileFault fault, size_t done, size_t want) {
    if (g_fault != fault) return want;
    if (done >= g_afterBytes) return 0;
    return want < g_afterBytes - done ? want : g_afterBytes - done;
}

bool CloseFd(int fd) {
    // On Linux the descriptor is gone even when close reports EINTR.
    return close(fd) == 0 || errno == EINTR;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        if (g_fault == FAULT_KILL && done >= g_afterBytes) raise(SIGKILL);
        size_t want = Allowed(FAULT_KILL, done, size - done);
        want = Allowed(FAULT_WRITE, done, want);
        if (want == 0) {
            errno = ENOSPC;
            return false;
        }
        const ssize_t n = write(fd, data + done, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The directory entry of a rename is on the disk only after its directory is.
bool SyncDirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a directory at all; that is no failure.
    const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    return CloseFd(fd) && synced;
}

}  // namespace

void InjectFileFault(FileFault fault, size_t afterBytes) {
    g_fault = fault;
    g_afterBytes = afterBytes;
}

FileResult ReadFileHead(const char* name, size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    // A pipe in the file's place must not hold the program up: it reads as empty.
    const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Only a file that is not there is missing. One that is there but cannot
    // be opened (no permission, a loop of links) is a system that cannot be
    // read: starting with the defaults would let a later save replace it.
    if (fd < 0) return errno == ENOENT ? FILE_MISSING : FILE_READ_FAILED;
    out.resize(limit);
    size_t got = 0;
    bool failed = false;
    while (got < limit) {
        const size_t want = Allowed(FAULT_READ, got, limit - got);
        if (want == 0) {
            failed = true;
            break;
        }
        const ssize_t n = read(fd, out.data() + got, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed = true;  // EAGAIN too: a pipe with a writer that has not written
            break;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    const bool closed = CloseFd(fd) && g_fault != FAULT_READ_CLOSE;
    if (failed) return FILE_READ_FAILED;
    return closed ? FILE_OK : FILE_CLOSE_FAILED;
}

namespace {

// Writes play1.pl1 where it stands, as a plain "create or truncate" would:
// through a symbolic link by the link's own name (the kernel's checks on
// links apply), into the one file of several hard links. A failure part way
// leaves the file shorter than its content says.
FileResult WriteInPlace(const char* name, const uint8_t* data, size_t size, bool create) {
    int fd = -1;
    if (g_fault != FAULT_CREATE) {
        const int flags = O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0);
        do {
            fd = open(name, flags, 0666);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) return FILE_CREATE_FAILED;
    // Only a regular file is written: a pipe or a device there is not one.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseFd(fd);
        return FILE_CREATE_FAILED;
    }
    if (!WriteAll(fd, data, size)) {
        CloseFd(fd);
        return FILE_WRITE_FAILED;
    }
    const bool synced = fsync(fd) == 0 && g_fault != FAULT_SYNC;
    const bool closed = CloseFd(fd) && g_fault != FAULT_CLOSE;
    return synced && closed ? FILE_OK : FILE_CLOSE_FAILED;
}

}  // namespace

FileResult ReplaceFile(const char* name, const uint8_t* data, size_t size) {
    struct stat st {};
    const bool exists = lstat(name, &st) == 0;
    // A link is written through by its name; a file that is one of several
    // hard links is written where it is, so that the links stay one file.
    if (exists && S_ISLNK(st.st_mode)) return WriteInPlace(name, data, size, true);
    if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1) return WriteInPlace(name, data, size, false);

    mode_t mode = 0;
    if (exists) {
        // A file the user may not write stays as it is, as a plain create
        // over it would fail.
        if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) return FILE_CREATE_FAILED;
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    const std::string target = name;
    std::string temp = target + ".tmpXXXXXX";
    const bool tempFails = g_fault == FAULT_CREATE || g_fault == FAULT_TEMP;
    const int fd = tempFails ? -1 : mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        // A folder that may not be written, with a file in it that may: the
        // file is written in place, as the plain form would.
        if (exists && S_ISREG(st.st_mode)) return WriteInPlace(name, data, size, false);
        return FILE_CREATE_FAILED;
    }
    if (fchmod(fd, mode) != 0) {
        CloseFd(fd);
        unlink(temp.c_str());
        return FILE_CREATE_FAILED;
    }
    if (!WriteAll(fd, data, size)) {
        CloseFd(fd);
        unlink(temp.c_str());
        return FILE_WRITE_FAILED;
    }
    const bool synced = fsync(fd) == 0 && g_fault != FAULT_SYNC;
    const bool closed = CloseFd(fd) && g_fault != FAULT_CLOSE;
    if (!synced || !closed || g_fault == FAULT_RENAME || rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return FILE_CLOSE_FAILED;
    }
    return SyncDirectoryOf(target) ? FILE_OK : FILE_CLOSE_FAILED;
}

}  // namespace con
