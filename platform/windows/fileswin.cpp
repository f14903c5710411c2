// The file module on Windows: every open, read and write of a file the
// program makes, with the program's UTF-8 names as UTF-16 paths (folders
// with å, ä, ö and spaces), the safe replace through a temporary file forced
// to the disk (FlushFileBuffers) and put in place with ReplaceFileW, which
// keeps the file's attributes, or MoveFileExW with write-through, and the
// stamp of a file from its volume, file index, size and time. Failures leave
// errno set from the system's error, for a message that names the cause.
// Uses the operating system only.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/windows/wide.h"

namespace files {
namespace {

using io::Injected;
using io::ReadHandle;
using io::WriteAll;

// errno for the system's last error.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_CANNOT_MAKE: return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        default: return EIO;
    }
}
void SetErrno() { errno = ErrnoOf(GetLastError()); }

}  // namespace

// ---- the primitives under the shared loops (fileio.h) ----

namespace io {

// At most this much in one call: the system counts in DWORDs.
constexpr size_t MOST_AT_ONCE = size_t{1} << 20;

long ReadSome(Handle h, uint8_t* buffer, size_t size) {
    DWORD n = 0;
    if (ReadFile(h, buffer, static_cast<DWORD>(size < MOST_AT_ONCE ? size : MOST_AT_ONCE), &n, nullptr) == 0) {
        // The writer of a pipe has closed it: the end of the input.
        if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
        SetErrno();
        return -1;
    }
    return static_cast<long>(n);
}

long WriteSome(Handle h, const uint8_t* data, size_t size) {
    DWORD n = 0;
    if (WriteFile(h, data, static_cast<DWORD>(size < MOST_AT_ONCE ? size : MOST_AT_ONCE), &n, nullptr) == 0) {
        SetErrno();
        return -1;
    }
    return static_cast<long>(n);
}

bool CloseOs(Handle h) { return CloseHandle(h) != 0; }

// Windows has no signal to send: the process ends either way.
void EndPartWay(Fault, int) { TerminateProcess(GetCurrentProcess(), 1); }

}  // namespace io

// UTF-8 to UTF-16; a name that is no UTF-8 becomes one no file has.
std::wstring Wide(const char* name) {
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (n <= 0) return L"\x1";
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, w.data(), n);
    w.resize(static_cast<size_t>(n - 1));
    return w;
}

std::string Narrow(const wchar_t* wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, s.data(), n, nullptr, nullptr);
    s.resize(static_cast<size_t>(n - 1));
    return s;
}

namespace {

// A folder cannot be opened as a file: the system says access is denied,
// where the program says what it is, as on other systems.
void SetOpenErrno(const std::wstring& name) {
    const DWORD error = GetLastError();
    const DWORD attributes = error == ERROR_ACCESS_DENIED ? GetFileAttributesW(name.c_str()) : INVALID_FILE_ATTRIBUTES;
    errno =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : ErrnoOf(error);
}

// How long a reader or a replace waits for another program to let go of a
// file it holds: a replace in progress holds the file for moments, and so
// does a reader (another radlot reading play1.pl1 as it starts), and while a
// reader holds it the file cannot be replaced.
constexpr ULONGLONG IN_USE_WAIT_MS = 1000;

// A file held by a replace in progress is waited for, up to IN_USE_WAIT_MS.
HANDLE OpenForReading(const char* name) {
    const std::wstring wide = Wide(name);
    const ULONGLONG deadline = GetTickCount64() + IN_USE_WAIT_MS;
    for (;;) {
        const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        if (GetLastError() != ERROR_SHARING_VIOLATION || GetTickCount64() >= deadline) break;
        Sleep(10);
    }
    SetOpenErrno(wide);
    return INVALID_HANDLE_VALUE;
}

bool Regular(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool CloseH(HANDLE h) { return CloseHandle(h) != 0; }

void CloseKeepingErrno(HANDLE h) {
    const int saved = errno;
    CloseHandle(h);
    errno = saved;
}

Result OpenFailure() { return errno == ENOENT ? MISSING : CANNOT_OPEN; }

// 1970-01-01 in the system's ticks of 100 ns since 1601.
constexpr int64_t EPOCH_TICKS = 116444736000000000;

Stamp StampFrom(const BY_HANDLE_FILE_INFORMATION& info) {
    Stamp stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const uint64_t ticks =
        (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    // Nanoseconds since 1970, as on other systems (the system counts 100 ns
    // ticks since 1601).
    stamp.modifiedNs = (static_cast<int64_t>(ticks) - EPOCH_TICKS) * 100;
    return stamp;
}

// Writes a file where it stands, as a plain "create or truncate" would; its
// attributes stay. sync: forced to the disk before it is closed.
Result WriteWhere(const char* name, const uint8_t* data, size_t size, bool create, bool sync) {
    HANDLE h = INVALID_HANDLE_VALUE;
    if (Injected() != FAULT_CREATE)
        h = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    else
        SetLastError(ERROR_ACCESS_DENIED);
    if (h == INVALID_HANDLE_VALUE) {
        SetErrno();
        return CREATE_FAILED;
    }
    if (!Regular(h)) {
        errno = EACCES;
        CloseH(h);
        return CREATE_FAILED;
    }
    if (SetEndOfFile(h) == 0) {
        SetErrno();
        CloseKeepingErrno(h);
        return CREATE_FAILED;
    }
    if (!WriteAll(h, data, size)) {
        CloseKeepingErrno(h);
        return WRITE_FAILED;
    }
    const bool synced = !sync || (FlushFileBuffers(h) != 0 && Injected() != FAULT_SYNC);
    const bool closed = CloseH(h) && Injected() != FAULT_CLOSE;
    return synced && closed ? DONE : CLOSE_FAILED;
}

// The errors of a file that another program holds open.
bool InUse(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_USER_MAPPED_FILE;
}

// Puts the whole temporary file in the target's place: over an existing file
// with ReplaceFileW (the old file's attributes and security kept), else with
// a move that is on the disk before it returns. While another program holds
// the target open (a file that no one else may open at all is not held),
// waited for up to IN_USE_WAIT_MS, and after that errno is EBUSY; the
// replace itself is not tried meanwhile (a failed one may leave a file of
// its own behind). False when it could not be done, with errno set.
bool PutInPlace(const std::wstring& temp, const std::wstring& target, bool exists, DWORD attributes) {
    const ULONGLONG deadline = GetTickCount64() + IN_USE_WAIT_MS;
    DWORD error = ERROR_SUCCESS;
    for (;;) {
        const HANDLE alone = exists ? CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr)
                                    : INVALID_HANDLE_VALUE;
        const bool held = exists && alone == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
        if (alone != INVALID_HANDLE_VALUE) CloseHandle(alone);
        if (held) {
            error = ERROR_SHARING_VIOLATION;
        } else {
            if (exists && ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                       nullptr) != 0) {
                // Kept by the system already; set again where a system does not.
                SetFileAttributesW(target.c_str(), attributes);
                return true;
            }
            if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
                if (exists) SetFileAttributesW(target.c_str(), attributes);
                return true;
            }
            error = GetLastError();
            if (!InUse(error)) break;
        }
        if (GetTickCount64() >= deadline) break;
        Sleep(10);
    }
    errno = error == ERROR_SHARING_VIOLATION ? EBUSY : ErrnoOf(error);
    return false;
}

}  // namespace

Result ReadHead(const char* name, size_t limit, std::vector<uint8_t>& out, Stamp& stamp) {
    out.clear();
    stamp = Stamp{};
    const HANDLE h = OpenForReading(name);
    if (h == INVALID_HANDLE_VALUE) return OpenFailure();
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    const Result result = ReadHandle(h, limit, out, true);
    if (known) {
        stamp = StampFrom(info);
        stamp.hash = HashBytes(out.data(), out.size());
    }
    return result;
}

Stamp StampOf(const char* name, size_t limit) {
    std::vector<uint8_t> bytes;
    Stamp stamp;
    const Result result = ReadHead(name, limit, bytes, stamp);
    if (!stamp.exists && result != MISSING) {
        // There but not to be read (locked, no permission): known by its
        // attributes alone.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExW(Wide(name).c_str(), GetFileExInfoStandard, &data) != 0) {
            BY_HANDLE_FILE_INFORMATION info{};
            info.dwFileAttributes = data.dwFileAttributes;
            info.ftLastWriteTime = data.ftLastWriteTime;
            info.nFileSizeHigh = data.nFileSizeHigh;
            info.nFileSizeLow = data.nFileSizeLow;
            stamp = StampFrom(info);
        }
    }
    return stamp;
}

Result ReadWhole(const char* name, size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    const HANDLE h = OpenForReading(name);
    if (h == INVALID_HANDLE_VALUE) return OpenFailure();
    return ReadHandle(h, limit, out, true);
}

Result ReadStandardInput(size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    return ReadHandle(GetStdHandle(STD_INPUT_HANDLE), limit, out, false);
}

Result ReadBlock(const char* name, void* buffer, size_t size, bool* longer) {
    const HANDLE h = OpenForReading(name);
    if (h == INVALID_HANDLE_VALUE) return OpenFailure();
    if (!Regular(h)) {
        CloseH(h);
        errno = EACCES;
        return CANNOT_OPEN;
    }
    return io::ReadBlockFrom(h, buffer, size, longer);
}

Result OpenStream(const char* name, std::FILE*& file) {
    file = nullptr;
    const HANDLE h = OpenForReading(name);
    if (h == INVALID_HANDLE_VALUE) return OpenFailure();
    if (!Regular(h)) {
        CloseH(h);
        errno = EACCES;
        return CANNOT_OPEN;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseKeepingErrno(h);
        return CANNOT_OPEN;
    }
    file = _fdopen(fd, "rb");
    if (file != nullptr) return DONE;
    const int saved = errno;
    _close(fd);
    errno = saved;
    return CANNOT_OPEN;
}

Result CloseStream(std::FILE* file) { return std::fclose(file) == 0 ? DONE : CLOSE_FAILED; }

Result Replace(const char* name, const uint8_t* data, size_t size) {
    const std::wstring target = Wide(name);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return CREATE_FAILED;
    }
    // A read-only file stays as it is, as a plain create over it would fail.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        errno = EACCES;
        return CREATE_FAILED;
    }
    // A link is written through, where it points.
    if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return WriteWhere(name, data, size, true, true);

    const bool tempFails = Injected() == FAULT_CREATE || Injected() == FAULT_TEMP;
    std::wstring temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (unsigned n = 0; !tempFails && n < 100 && h == INVALID_HANDLE_VALUE; ++n) {
        temp = target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(n);
        h = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        if (tempFails)
            errno = EACCES;
        else
            SetErrno();
        // A folder that may not be written, with a file in it that may: the
        // file is written in place, as the plain form would.
        if (exists && errno == EACCES && Injected() != FAULT_CREATE) return WriteWhere(name, data, size, false, true);
        return CREATE_FAILED;
    }
    if (!WriteAll(h, data, size)) {
        CloseKeepingErrno(h);
        DeleteFileW(temp.c_str());
        return WRITE_FAILED;
    }
    const bool synced = FlushFileBuffers(h) != 0 && Injected() != FAULT_SYNC;
    const bool closed = CloseH(h) && Injected() != FAULT_CLOSE;
    if (!synced || !closed || Injected() == FAULT_RENAME || !PutInPlace(temp, target, exists, attributes)) {
        if (synced && closed && Injected() == FAULT_RENAME) errno = EACCES;
        const int saved = errno;
        DeleteFileW(temp.c_str());
        errno = saved;
        return saved == EBUSY ? IN_USE : CLOSE_FAILED;
    }
    return DONE;
}

Placed RenameNew(const char* from, const char* to) {
    // From the thread of a console event too: nothing is allocated.
    WCHAR wideFrom[MAX_PATH * 2];
    WCHAR wideTo[MAX_PATH * 2];
    if (MultiByteToWideChar(CP_UTF8, 0, from, -1, wideFrom, MAX_PATH * 2) == 0 ||
        MultiByteToWideChar(CP_UTF8, 0, to, -1, wideTo, MAX_PATH * 2) == 0)
        return NOT_PLACED;
    // Without MOVEFILE_REPLACE_EXISTING: a name that is taken stays as it is.
    if (MoveFileExW(wideFrom, wideTo, MOVEFILE_WRITE_THROUGH) != 0) return PLACED;
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? NAME_TAKEN : NOT_PLACED;
}

namespace {

// Opens a file itself, never what a link leads to; INVALID_HANDLE_VALUE (errno
// set) when it cannot, or when it is no regular file (ENOENT for a missing one).
HANDLE OpenOwn(const char* name, bool& missing) {
    missing = false;
    const HANDLE h =
        CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        SetErrno();
        missing = errno == ENOENT;
        return h;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!Regular(h) || GetFileInformationByHandle(h, &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(h);
        errno = EACCES;
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

}  // namespace

Result ReadOwnFile(const char* name, size_t limit, std::vector<uint8_t>& out, Stamp& stamp) {
    out.clear();
    stamp = Stamp{};
    bool missing = false;
    const HANDLE h = OpenOwn(name, missing);
    if (h == INVALID_HANDLE_VALUE) return missing ? MISSING : CANNOT_OPEN;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    const Result result = ReadHandle(h, limit, out, true);
    if (known) {
        stamp = StampFrom(info);
        stamp.hash = HashBytes(out.data(), out.size());
    }
    return result;
}

bool IsRegularFile(const char* name) {
    const DWORD a = GetFileAttributesW(Wide(name).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

Kind KindOf(const char* name) {
    const DWORD a = GetFileAttributesW(Wide(name).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        SetErrno();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? KIND_MISSING : KIND_UNKNOWN;
    }
    if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return KIND_LINK;
    if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) return KIND_NOT_A_FILE;
    // A file of the user's folder: Windows gives no owner that a program
    // without rights of its own could tell apart here.
    return KIND_OWN_FILE;
}

Result MakeFolder(const char* name) {
    const DWORD a = GetFileAttributesW(Wide(name).c_str());
    if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? DONE : CANNOT_OPEN;
    if (CreateDirectoryW(Wide(name).c_str(), nullptr) != 0) return DONE;
    SetErrno();
    return CREATE_FAILED;
}

std::vector<std::string> FolderNames(const char* folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE h = FindFirstFileW((Wide(folder) + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(h, &found) != 0);
    FindClose(h);
    return names;
}

bool IsSameFile(const char* name, const Stamp& stamp) {
    bool missing = false;
    const HANDLE h = OpenOwn(name, missing);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool same = GetFileInformationByHandle(h, &info) != 0 && stamp.exists &&
                      StampFrom(info).device == stamp.device && StampFrom(info).inode == stamp.inode;
    CloseHandle(h);
    return same;
}

std::string ModifiedText(const Stamp& stamp) {
    // The stamp's time in the system's ticks, UTC.
    const uint64_t ticks = static_cast<uint64_t>(stamp.modifiedNs / 100 + EPOCH_TICKS);
    FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
    FILETIME local{};
    SYSTEMTIME t{};
    if (FileTimeToLocalFileTime(&utc, &local) == 0 || FileTimeToSystemTime(&local, &t) == 0) return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return text;
}

WriteLock::WriteLock(const char* lockName, int waitMs) {
    const std::wstring wide = Wide(lockName);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS, flags, nullptr);
    // A lock file the user may only read still locks.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        h = CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = ErrnoOf(GetLastError());  // LOCK_UNAVAILABLE: no turn can be taken
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!Regular(h) || GetFileInformationByHandle(h, &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(h);
        error_ = EISDIR;
        return;
    }
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitMs > 0 ? waitMs : 0);
    for (;;) {
        OVERLAPPED at{};
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0) {
            handle_ = reinterpret_cast<intptr_t>(h);
            state_ = LOCK_HELD;
            return;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            CloseHandle(h);
            error_ = ErrnoOf(error);
            return;  // no locks on this file system
        }
        if (GetTickCount64() >= deadline) break;
        Sleep(10);
    }
    CloseHandle(h);
    state_ = LOCK_BUSY;
}

WriteLock::~WriteLock() { Release(); }

void WriteLock::Release() {
    if (state_ == LOCK_HELD) {
        const auto h = reinterpret_cast<HANDLE>(handle_);
        OVERLAPPED at{};
        UnlockFileEx(h, 0, 1, 0, &at);
        CloseHandle(h);
    }
    handle_ = -1;
    state_ = LOCK_UNAVAILABLE;
}

bool WriteNewFromHandler(const char* temp, const uint8_t* data, size_t size, unsigned) {
    WCHAR wideTemp[MAX_PATH * 2];
    if (MultiByteToWideChar(CP_UTF8, 0, temp, -1, wideTemp, MAX_PATH * 2) == 0) return false;
    const HANDLE h = CreateFileW(wideTemp, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < size) {
        DWORD n = 0;
        const DWORD want = size - done > 0x10000 ? 0x10000 : static_cast<DWORD>(size - done);
        if (WriteFile(h, data + done, want, &n, nullptr) == 0 || n == 0)
            ok = false;
        else
            done += n;
    }
    ok = ok && FlushFileBuffers(h) != 0;
    const DWORD failure = ok ? 0 : GetLastError();
    ok = CloseHandle(h) != 0 && ok;
    if (!ok) {
        const int cause = ErrnoOf(failure != 0 ? failure : GetLastError());
        DeleteFileW(wideTemp);
        errno = cause;
    }
    return ok;
}

namespace {

// Removes every file beside `path` whose name is the base name of `path`
// followed by what `matches` takes; answers how many.
template <typename Matches>
int RemoveMatching(const std::string& path, Matches matches) {
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(Wide((path + "*").c_str()).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    std::vector<std::string> names;
    do {
        const std::string name = Narrow(found.cFileName);
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
            name.size() > base.size() && _strnicmp(name.c_str(), base.c_str(), base.size()) == 0 &&
            matches(name.substr(base.size())))
            names.push_back(folder + name);
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    int removed = 0;
    for (const std::string& name : names)
        if (DeleteFileW(Wide(name.c_str()).c_str()) != 0) ++removed;
    return removed;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The file name of a process's program, lower case; empty when not told.
std::wstring ImageName(HANDLE process) {
    WCHAR path[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    if (QueryFullProcessImageNameW(process, 0, path, &size) == 0) return std::wstring();
    std::wstring name(path, size);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
    return name;
}

// True when process `pid` is alive and may be another run of this program.
bool LiveRunOfThisProgram(const std::string& digits) {
    if (digits.size() > 10) return false;
    const unsigned long pid = std::strtoul(digits.c_str(), nullptr, 10);
    if (pid == 0 || pid == GetCurrentProcessId()) return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // alive, another user's
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(process, &code) != 0 && code == STILL_ACTIVE;
    const std::wstring theirs = ImageName(process);
    CloseHandle(process);
    const std::wstring ours = ImageName(GetCurrentProcess());
    return alive && (ours.empty() || theirs.empty() || theirs == ours);
}

}  // namespace

int RemoveLeftTemps(const char* name) {
    // Replace's names: the file's name, ".tmp", the process number, "_" and a number.
    return RemoveMatching(name, [](const std::string& rest) {
        const size_t bar = rest.find('_');
        return rest.compare(0, 4, ".tmp") == 0 && bar != std::string::npos && AllDigits(rest.substr(4, bar - 4)) &&
               AllDigits(rest.substr(bar + 1));
    });
}

int RemoveOrphanTemps(const char* prefix) {
    return RemoveMatching(prefix, [](const std::string& rest) {
        const size_t dash = rest.find('-');
        const std::string pid = rest.substr(0, dash);
        if (!AllDigits(pid) || (dash != std::string::npos && !AllDigits(rest.substr(dash + 1)))) return false;
        return !LiveRunOfThisProgram(pid);
    });
}

void RemoveFromHandler(const char* name) {
    WCHAR wide[MAX_PATH * 2];
    if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, MAX_PATH * 2) != 0) DeleteFileW(wide);
}

bool Exists(const char* name) { return GetFileAttributesW(Wide(name).c_str()) != INVALID_FILE_ATTRIBUTES; }

Result Rename(const char* from, const char* to) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
        return DONE;
    SetErrno();
    return CREATE_FAILED;
}

unsigned NewFileMode() { return 0666u; }

std::string CurrentFolder() {
    WCHAR buffer[32768];
    const DWORD n = GetCurrentDirectoryW(32768, buffer);
    return n > 0 && n < 32768 ? Narrow(buffer) : std::string();
}

std::string HomeFolder() {
    const wchar_t* home = _wgetenv(L"USERPROFILE");
    return home != nullptr && home[0] != L'\0' ? Narrow(home) : std::string();
}

Result WriteInPlace(const char* name, const void* data, size_t size) {
    return WriteWhere(name, static_cast<const uint8_t*>(data), size, true, false);
}

Result OpenAppend(const char* name, int& fd) {
    fd = -1;
    const std::wstring wide = Wide(name);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A device (\\.\LPT1, a shared printer's \\server\name) is opened as it
    // is; a file, or a new one, is appended to.
    const bool device =
        wide.rfind(L"\\\\.\\", 0) == 0 || (attributes == INVALID_FILE_ATTRIBUTES && wide.rfind(L"\\\\", 0) == 0);
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 device ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file is written at its end, coupon after coupon.
    if (h != INVALID_HANDLE_VALUE && !device && GetFileType(h) == FILE_TYPE_DISK)
        SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_END);
    if (h == INVALID_HANDLE_VALUE) {
        SetErrno();
        return CREATE_FAILED;
    }
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseKeepingErrno(h);
        return CREATE_FAILED;
    }
    return DONE;
}

bool SameFile(const char* a, const char* b) {
    const HANDLE ha = OpenForReading(a);
    if (ha == INVALID_HANDLE_VALUE) return false;
    const HANDLE hb = OpenForReading(b);
    BY_HANDLE_FILE_INFORMATION ia{};
    BY_HANDLE_FILE_INFORMATION ib{};
    const bool same = hb != INVALID_HANDLE_VALUE && GetFileInformationByHandle(ha, &ia) != 0 &&
                      GetFileInformationByHandle(hb, &ib) != 0 && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
                      ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    CloseHandle(ha);
    if (hb != INVALID_HANDLE_VALUE) CloseHandle(hb);
    return same;
}

}  // namespace files
