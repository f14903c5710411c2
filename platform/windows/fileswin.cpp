// The file primitives (os.h) on Windows: handles, with the program's UTF-8
// names as UTF-16 paths (folders with å, ä, ö and spaces), a file's identity
// from its volume and file index, the system's errors told as errno values.
// Two things are Windows' own and stay here: a file another program holds
// open cannot be replaced, so a reader that meets a replace in progress
// waits for it a moment (Open), and so does a replace that meets a reader
// (PutInPlace, with ReplaceFileW, which keeps the old file's attributes).
// A folder takes no lock here (TryLock), and OPEN_NO_WAIT changes nothing:
// opening never waits for a pipe's other end, and its reads wait as ever.
// Nothing of the program, nor of the file module above them (files.cpp).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/windows/wide.h"

namespace files {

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

}  // namespace files

namespace os {
namespace {

// errno for the system's error.
int ErrnoOf(DWORD error) {
    static const struct {
        DWORD error;
        int errnoValue;
    } TOLD[] = {
        {ERROR_FILE_NOT_FOUND, ENOENT},      {ERROR_PATH_NOT_FOUND, ENOENT},
        {ERROR_INVALID_DRIVE, ENOENT},       {ERROR_BAD_NETPATH, ENOENT},
        {ERROR_BAD_NET_NAME, ENOENT},        {ERROR_INVALID_NAME, ENOENT},
        {ERROR_DIRECTORY, ENOENT},           {ERROR_ACCESS_DENIED, EACCES},
        {ERROR_SHARING_VIOLATION, EACCES},   {ERROR_LOCK_VIOLATION, EACCES},
        {ERROR_WRITE_PROTECT, EACCES},       {ERROR_CANNOT_MAKE, EACCES},
        {ERROR_DISK_FULL, ENOSPC},           {ERROR_HANDLE_DISK_FULL, ENOSPC},
        {ERROR_FILE_EXISTS, EEXIST},         {ERROR_ALREADY_EXISTS, EEXIST},
        {ERROR_TOO_MANY_OPEN_FILES, EMFILE}, {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
        {ERROR_OUTOFMEMORY, ENOMEM},         {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    };
    for (const auto& told : TOLD)
        if (told.error == error) return told.errnoValue;
    return EIO;
}
void SetErrno() { errno = ErrnoOf(GetLastError()); }

// A name as the system takes it: in a buffer of its own for the usual
// lengths, so that a file is named from the thread of a console event
// without allocating.
class Path {
public:
    explicit Path(const char* name) {
        if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, inline_, SHORT) > 0) return;
        long_ = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? files::Wide(name) : std::wstring(L"\x1");
    }
    const wchar_t* Text() const { return long_.empty() ? inline_ : long_.c_str(); }

private:
    static constexpr int SHORT = 1024;
    wchar_t inline_[SHORT] = {};
    std::wstring long_;
};

HANDLE H(File file) { return reinterpret_cast<HANDLE>(file); }
File F(HANDLE h) { return reinterpret_cast<File>(h); }

// How long a reader or a replace waits for another program to let go of a
// file it holds: a replace in progress holds the file for moments, and so
// does a reader (another radlot reading play1.pl1 as it starts), and while a
// reader holds it the file cannot be replaced.
constexpr ULONGLONG IN_USE_WAIT_MS = 1000;

// 1970-01-01 in the system's ticks of 100 ns since 1601.
constexpr int64_t EPOCH_TICKS = 116444736000000000;

int64_t NsSince1970(const FILETIME& time) {
    const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (static_cast<int64_t>(ticks) - EPOCH_TICKS) * 100;
}

void InfoFromAttributes(DWORD attributes, Info& info) {
    info.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? LINK
                : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? FOLDER
                                                                 : REGULAR;
    info.mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u;
}

}  // namespace

File Open(const char* name, unsigned flags, unsigned) {
    const Path path(name);
    DWORD access = 0;
    if ((flags & OPEN_READ) != 0 || (flags & OPEN_WRITE) == 0) access |= GENERIC_READ;
    if ((flags & OPEN_WRITE) != 0) access |= GENERIC_WRITE;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if ((flags & OPEN_TRUNCATE) != 0) share = FILE_SHARE_READ;
    if ((flags & OPEN_NEW) != 0 && (flags & OPEN_READ) == 0) share = 0;
    const DWORD disposition = (flags & OPEN_NEW) != 0      ? CREATE_NEW
                              : (flags & OPEN_CREATE) != 0 ? OPEN_ALWAYS
                                                           : OPEN_EXISTING;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if ((flags & OPEN_NO_FOLLOW) != 0) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
    if ((flags & OPEN_FOLDER) != 0) attributes |= FILE_FLAG_BACKUP_SEMANTICS;
    // A reader that meets a replace in progress waits for it.
    const bool reader = (flags & OPEN_WRITE) == 0;
    const ULONGLONG deadline = GetTickCount64() + IN_USE_WAIT_MS;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (;;) {
        h = CreateFileW(path.Text(), access, share, nullptr, disposition, attributes, nullptr);
        if (h != INVALID_HANDLE_VALUE || !reader || GetLastError() != ERROR_SHARING_VIOLATION ||
            GetTickCount64() >= deadline)
            break;
        Sleep(10);
    }
    if (h == INVALID_HANDLE_VALUE) {
        // A folder cannot be opened as a file: the system says access is
        // denied, where the program says what it is, as on other systems.
        const DWORD error = GetLastError();
        const DWORD found = error == ERROR_ACCESS_DENIED ? GetFileAttributesW(path.Text()) : INVALID_FILE_ATTRIBUTES;
        errno = found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : ErrnoOf(error);
        return NO_FILE;
    }
    Info info;
    const bool known = InfoOf(F(h), info);
    int refused = 0;
    if ((flags & OPEN_NO_FOLLOW) != 0 && known && info.kind == LINK)
        refused = ELOOP;
    else if ((flags & OPEN_REGULAR) != 0 && (!known || info.kind != REGULAR))
        refused = known && info.kind == FOLDER ? EISDIR : EACCES;
    if (refused == 0 && (flags & OPEN_TRUNCATE) != 0 && SetEndOfFile(h) == 0) refused = ErrnoOf(GetLastError());
    if (refused != 0) {
        CloseHandle(h);
        errno = refused;
        return NO_FILE;
    }
    // A file is written at its end, coupon after coupon.
    if ((flags & OPEN_APPEND) != 0 && GetFileType(h) == FILE_TYPE_DISK)
        SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_END);
    return F(h);
}

// At most this much in one call: the system counts in DWORDs.
constexpr size_t MOST_AT_ONCE = size_t{1} << 20;

long ReadSome(File file, uint8_t* buffer, size_t size) {
    DWORD n = 0;
    if (ReadFile(H(file), buffer, static_cast<DWORD>(size < MOST_AT_ONCE ? size : MOST_AT_ONCE), &n, nullptr) == 0) {
        // The writer of a pipe has closed it: the end of the input.
        if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
        SetErrno();
        return -1;
    }
    return static_cast<long>(n);
}

long WriteSome(File file, const uint8_t* data, size_t size) {
    DWORD n = 0;
    if (WriteFile(H(file), data, static_cast<DWORD>(size < MOST_AT_ONCE ? size : MOST_AT_ONCE), &n, nullptr) == 0) {
        SetErrno();
        return -1;
    }
    return static_cast<long>(n);
}

bool Sync(File file) {
    if (FlushFileBuffers(H(file)) != 0) return true;
    SetErrno();
    return false;
}

bool Close(File file) { return CloseHandle(H(file)) != 0; }

File StandardInput() { return F(GetStdHandle(STD_INPUT_HANDLE)); }

std::FILE* ReadStream(File file) {
    const int fd = _open_osfhandle(file, _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        const int saved = errno;
        CloseHandle(H(file));
        errno = saved;
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "rb");
    if (stream == nullptr) {
        const int saved = errno;
        _close(fd);
        errno = saved;
    }
    return stream;
}

int WriteDescriptor(File file) {
    const int fd = _open_osfhandle(file, _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        const int saved = errno;
        CloseHandle(H(file));
        errno = saved;
    }
    return fd;
}

bool InfoOf(File file, Info& info) {
    HANDLE h = H(file);
    info = Info{};
    info.owner = UserId();
    info.group = GroupId();
    if (GetFileType(h) != FILE_TYPE_DISK) return true;  // a device, a pipe
    BY_HANDLE_FILE_INFORMATION data{};
    if (GetFileInformationByHandle(h, &data) == 0) {
        SetErrno();
        return false;
    }
    InfoFromAttributes(data.dwFileAttributes, info);
    info.device = data.dwVolumeSerialNumber;
    info.inode = (static_cast<uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
    info.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.modifiedNs = NsSince1970(data.ftLastWriteTime);
    info.links = data.nNumberOfLinks;
    return true;
}

bool InfoOf(const char* name, bool follow, Info& info) {
    const Path path(name);
    // Opened to look at it only, which no other opener keeps us from.
    const DWORD how = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE h = CreateFileW(path.Text(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, how, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        const bool known = InfoOf(F(h), info);
        CloseHandle(h);
        if (known) return true;
    }
    // There but not to be opened: known by its attributes alone.
    const DWORD error = GetLastError();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.Text(), GetFileExInfoStandard, &data) == 0) {
        errno = ErrnoOf(h == INVALID_HANDLE_VALUE ? error : GetLastError());
        return false;
    }
    info = Info{};
    info.owner = UserId();
    info.group = GroupId();
    InfoFromAttributes(data.dwFileAttributes, info);
    info.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.modifiedNs = NsSince1970(data.ftLastWriteTime);
    return true;
}

bool MayWrite(const char* name) {
    const DWORD attributes = GetFileAttributesW(Path(name).Text());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

// Windows gives no owner that a program without rights of its own could
// tell apart: every file is the user's.
uint32_t UserId() { return 0; }
uint32_t GroupId() { return 0; }
bool SetOwner(File, uint32_t, uint32_t) { return true; }
bool SetMode(File, unsigned) { return true; }
unsigned NewFileMode() { return 0666u; }

File MakeTempBeside(const char* name, std::string& temp) {
    // Six letters or digits from the process, the time and a count.
    static const char LETTERS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    uint64_t seed = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64();
    for (unsigned n = 0; n < 100; ++n) {
        uint64_t x = seed + n * 0x9e3779b97f4a7c15ull;
        std::string tail;
        for (int i = 0; i < 6; ++i, x /= 36) tail += LETTERS[x % 36];
        temp = std::string(name) + ".tmp" + tail;
        const File file = Open(temp.c_str(), OPEN_WRITE | OPEN_NEW);
        if (file != NO_FILE || errno != EEXIST) return file;
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    }
    return NO_FILE;
}

Put PutInPlace(const char* temp, const char* name) {
    const std::wstring from = files::Wide(temp);
    const std::wstring target = files::Wide(name);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // While another program holds the target open (a file that no one else
    // may open at all is not held), waited for; the replace itself is not
    // tried meanwhile (a failed one may leave a file of its own behind).
    const ULONGLONG deadline = GetTickCount64() + IN_USE_WAIT_MS;
    DWORD error = ERROR_SUCCESS;
    for (;;) {
        HANDLE alone = exists ? CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr)
                              : INVALID_HANDLE_VALUE;
        const bool held = exists && alone == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
        if (alone != INVALID_HANDLE_VALUE) CloseHandle(alone);
        if (held) {
            error = ERROR_SHARING_VIOLATION;
        } else {
            if (exists && ReplaceFileW(target.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                       nullptr) != 0) {
                // Kept by the system already; set again where a system does not.
                SetFileAttributesW(target.c_str(), attributes);
                return PUT;
            }
            if (MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
                if (exists) SetFileAttributesW(target.c_str(), attributes);
                return PUT;
            }
            error = GetLastError();
            const bool inUse = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                               error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
                               error == ERROR_USER_MAPPED_FILE;
            if (!inUse) break;
        }
        if (GetTickCount64() >= deadline) break;
        Sleep(10);
    }
    if (error == ERROR_SHARING_VIOLATION) {
        errno = EBUSY;
        return PUT_IN_USE;
    }
    errno = ErrnoOf(error);
    return PUT_FAILED;
}

bool Rename(const char* from, const char* to) {
    if (MoveFileExW(Path(from).Text(), Path(to).Text(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
        return true;
    SetErrno();
    return false;
}

bool RenameNoReplace(const char* from, const char* to) {
    // Without MOVEFILE_REPLACE_EXISTING: a name that is taken stays as it is.
    if (MoveFileExW(Path(from).Text(), Path(to).Text(), MOVEFILE_WRITE_THROUGH) != 0) return true;
    SetErrno();
    return false;
}

bool Remove(const char* name) {
    if (DeleteFileW(Path(name).Text()) != 0) return true;
    SetErrno();
    return false;
}

bool MakeFolder(const char* name) {
    if (CreateDirectoryW(Path(name).Text(), nullptr) != 0) return true;
    SetErrno();
    return false;
}

std::vector<std::string> FolderNames(const char* folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW((files::Wide(folder) + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(files::Narrow(found.cFileName));
    } while (FindNextFileW(h, &found) != 0);
    FindClose(h);
    return names;
}

bool NamesADevice(const char* name) {
    // \\.\LPT1, or a shared printer's \\server\name, which is no file.
    const std::wstring wide = files::Wide(name);
    return wide.rfind(L"\\\\.\\", 0) == 0 ||
           (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES && wide.rfind(L"\\\\", 0) == 0);
}

int TryLock(File file) {
    OVERLAPPED at{};
    if (LockFileEx(H(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0) return 0;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return EAGAIN;
    // A folder, or a file system, that takes no lock.
    Info info;
    const bool folder = InfoOf(file, info) && info.kind == FOLDER;
    return folder || error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ? ENOLCK : ErrnoOf(error);
}

// The system lets a lock go with its handle only some time after.
void Unlock(File file) {
    OVERLAPPED at{};
    UnlockFileEx(H(file), 0, 1, 0, &at);
}

bool OnlyWriter() { return false; }

long long NowMs() { return static_cast<long long>(GetTickCount64()); }

void SleepMs(int ms) { Sleep(static_cast<DWORD>(ms)); }

namespace {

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

}  // namespace

bool MayBeRunOfThisProgram(uint64_t pid) {
    if (pid == 0 || pid > 0xffffffffu || pid == GetCurrentProcessId()) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // alive, another user's
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(process, &code) != 0 && code == STILL_ACTIVE;
    const std::wstring theirs = ImageName(process);
    CloseHandle(process);
    const std::wstring ours = ImageName(GetCurrentProcess());
    return alive && (ours.empty() || theirs.empty() || theirs == ours);
}

bool LocalTimeOf(int64_t unixSeconds, LocalTime& local) {
    const uint64_t ticks = static_cast<uint64_t>(unixSeconds * 10000000 + EPOCH_TICKS);
    const FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
    FILETIME there{};
    SYSTEMTIME t{};
    if (FileTimeToLocalFileTime(&utc, &there) == 0 || FileTimeToSystemTime(&there, &t) == 0) return false;
    local = LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute};
    return true;
}

std::string CurrentFolder() {
    WCHAR buffer[32768];
    const DWORD n = GetCurrentDirectoryW(32768, buffer);
    return n > 0 && n < 32768 ? files::Narrow(buffer) : std::string();
}

std::string HomeFolder() {
    const wchar_t* home = _wgetenv(L"USERPROFILE");
    return home != nullptr && home[0] != L'\0' ? files::Narrow(home) : std::string();
}

// Windows has no signal to send: the process ends either way.
void EndPartWay(int) { TerminateProcess(GetCurrentProcess(), 1); }

}  // namespace os
