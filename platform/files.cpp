// The file module, written once for every system over the primitives each
// system gives (os.h): the read and write loops with their injected faults,
// reads and stamps, the policy of the safe replace (owner and mode kept, the
// in-place write where no replace can be made), the write a signal handler
// may make, the rename that never replaces, the lock and its retry, and the
// removal of what a writer killed part way left. Includes no system header.
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os.h"

namespace files {
namespace {

Fault CurrentFault = FAULT_NONE;
size_t AfterBytes = 0;
int FaultSignal = 0;
RefreshHook InstalledRefreshHook = nullptr;

// How often a lock that is busy is tried again while waiting for it.
constexpr int LOCK_RETRY_MS = 10;

// How many bytes the next read or write may move, after the injected faults:
// 0 means the step fails here.
size_t Allowed(Fault fault, size_t done, size_t want) {
    if (CurrentFault != fault) return want;
    if (done >= AfterBytes) return 0;
    return want < AfterBytes - done ? want : AfterBytes - done;
}

// Closes a file after a failure without changing errno, which tells the cause.
void CloseKeepingErrno(os::File file) {
    const int saved = errno;
    os::Close(file);
    errno = saved;
}

void RemoveKeepingErrno(const char* name) {
    const int saved = errno;
    os::Remove(name);
    errno = saved;
}

Result OpenFailure() { return errno == ENOENT ? MISSING : CANNOT_OPEN; }

// Reads up to limit bytes into buffer until the end of the file; got is what
// came. False (errno set) when reading stopped with an error: a pipe opened
// not to wait whose writer has not written too (EAGAIN).
bool ReadInto(os::File file, uint8_t* buffer, size_t limit, size_t& got) {
    got = 0;
    while (got < limit) {
        const size_t want = Allowed(FAULT_READ, got, limit - got);
        if (want == 0) {
            errno = EIO;
            return false;
        }
        const long n = os::ReadSome(file, buffer + got, want);
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Reads the first limit bytes of file into out; closeIt: the file is ours to
// close, and a failed close is reported.
Result ReadFile(os::File file, size_t limit, std::vector<uint8_t>& out, bool closeIt) {
    out.resize(limit);
    size_t got = 0;
    const bool read = ReadInto(file, out.data(), limit, got);
    const int readErrno = errno;
    out.resize(got);
    const bool closed = !closeIt || (os::Close(file) && CurrentFault != FAULT_READ_CLOSE);
    if (!read) {
        errno = readErrno;
        return READ_FAILED;
    }
    return closed ? DONE : CLOSE_FAILED;
}

// Writes all of data; false (errno set) at the first failure.
bool WriteAll(os::File file, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        if ((CurrentFault == FAULT_KILL || CurrentFault == FAULT_SIGNAL) && done >= AfterBytes) {
            const Fault fault = CurrentFault;
            // A signal that the program survives (held back, or handled) is
            // sent once.
            if (fault == FAULT_SIGNAL) CurrentFault = FAULT_NONE;
            os::EndPartWay(fault == FAULT_KILL ? 0 : FaultSignal);
        }
        size_t want = Allowed(FAULT_KILL, done, size - done);
        want = Allowed(FAULT_SIGNAL, done, want);
        want = Allowed(FAULT_WRITE, done, want);
        if (want == 0) {
            errno = ENOSPC;
            return false;
        }
        const long n = os::WriteSome(file, data + done, want);
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

Stamp StampFrom(const os::Info& info) {
    Stamp stamp;
    stamp.exists = true;
    stamp.device = info.device;
    stamp.inode = info.inode;
    stamp.size = info.size;
    stamp.modifiedNs = info.modifiedNs;
    return stamp;
}

// Reads an open file's first bytes with its stamp, taken as it was opened.
Result ReadStamped(os::File file, size_t limit, std::vector<uint8_t>& out, Stamp& stamp) {
    os::Info info;
    const bool known = os::InfoOf(file, info);
    const Result result = ReadFile(file, limit, out, true);
    if (known) {
        stamp = StampFrom(info);
        stamp.hash = HashBytes(out.data(), out.size());
    }
    return result;
}

// Writes a file where it stands, as a plain "create or truncate" would:
// through a symbolic link by the link's own name (the system's checks on
// links apply), into the one file of several hard links, its attributes
// kept. Opening never waits for the reader of a named pipe, and only a
// regular file is written. A failure part way leaves the file shorter than
// its content says. sync: the file is forced to the disk before it is closed.
Result WriteWhere(const char* name, const uint8_t* data, size_t size, bool create, bool sync) {
    os::File file = os::NO_FILE;
    if (CurrentFault == FAULT_CREATE)
        errno = EACCES;
    else
        file = os::Open(name, os::OPEN_WRITE | os::OPEN_TRUNCATE | os::OPEN_REGULAR | os::OPEN_NO_WAIT |
                                  (create ? os::OPEN_CREATE : 0u));
    if (file == os::NO_FILE) return CREATE_FAILED;
    if (!WriteAll(file, data, size)) {
        CloseKeepingErrno(file);
        return WRITE_FAILED;
    }
    const bool synced = !sync || (os::Sync(file) && CurrentFault != FAULT_SYNC);
    const bool closed = os::Close(file) && CurrentFault != FAULT_CLOSE;
    return synced && closed ? DONE : CLOSE_FAILED;
}

// A replaced file stays the owner's: a program run as root (sudo) must not
// leave the user a file the user can no longer write. Where the system does
// not let us (an ordinary user cannot give a file away) the new file stays
// ours, as a plain create would make it.
void KeepOwner(os::File file, const os::Info& old) {
    if (old.owner == os::UserId() && old.group == os::GroupId()) return;
    if (!os::SetOwner(file, old.owner, old.group)) os::SetOwner(file, static_cast<uint32_t>(-1), old.group);
}

// The folder of a path (with its separator, or "" for the current one) and
// the name after it.
void SplitPath(const std::string& path, std::string& folder, std::string& base) {
    const size_t slash = path.find_last_of(FOLDER_SEPARATORS);
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder as SplitPath gives it, as a name to open: "." for the current
// one, and without its last separator (but for the root).
std::string FolderName(std::string folder) {
    if (folder.empty()) return ".";
    if (folder.size() > 1) folder.pop_back();
    return folder;
}

// The lock file, opened for locking: made when missing (readable by all,
// whatever the umask: a lock file another user cannot open keeps that user
// from every save), never through a symbolic link, and only a regular file.
// One that may not be written is opened for reading, which locks as well.
// NO_FILE with errno when there is none to be had; notFile then tells that
// something other than a regular file stands by that name (a link, a folder,
// a pipe, a socket, a device), which every user finds alike.
os::File OpenLockFile(const char* name, bool& notFile) {
    notFile = false;
    const unsigned flags = os::OPEN_READ | os::OPEN_NO_FOLLOW | os::OPEN_REGULAR;
    os::File file = os::NO_FILE;
    // Made new, or opened as it is: twice, for one removed in between.
    for (int attempt = 0; attempt < 2 && file == os::NO_FILE; ++attempt) {
        file = os::Open(name, flags | os::OPEN_WRITE | os::OPEN_NEW, 0666);
        if (file != os::NO_FILE) {
            os::SetMode(file, os::NewFileMode() | 0444);
            break;
        }
        if (errno != EEXIST) break;
        file = os::Open(name, flags | os::OPEN_WRITE);
        if (file == os::NO_FILE && (errno == EACCES || errno == EPERM || errno == EROFS)) file = os::Open(name, flags);
        if (file == os::NO_FILE && errno != ENOENT) break;
    }
    if (file == os::NO_FILE) {
        const int saved = errno;
        os::Info info;
        notFile = os::InfoOf(name, false, info) && info.kind != os::REGULAR;
        errno = saved;
    }
    return file;
}

// The folder a file is in, opened for locking in place of a lock file;
// NO_FILE with errno when it cannot be opened.
os::File OpenFolderOf(const char* name) {
    std::string folder;
    std::string base;
    SplitPath(name, folder, base);
    return os::Open(FolderName(folder).c_str(), os::OPEN_READ | os::OPEN_FOLDER);
}

// Removes every regular file of the folder of `path` whose name is the base
// name of `path` followed by what `matches` takes; answers how many.
template <typename Matches>
int RemoveMatching(const std::string& path, Matches matches) {
    std::string folder;
    std::string base;
    SplitPath(path, folder, base);
    std::vector<std::string> found;
    for (const std::string& name : os::FolderNames(FolderName(folder).c_str()))
        if (name.size() > base.size() && name.compare(0, base.size(), base) == 0 &&
            matches(std::string_view(name).substr(base.size())))
            found.push_back(folder + name);
    int removed = 0;
    for (const std::string& name : found) {
        os::Info info;
        if (os::InfoOf(name.c_str(), false, info) && info.kind == os::REGULAR && os::Remove(name.c_str())) ++removed;
    }
    return removed;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

void InjectFault(Fault fault, size_t afterBytes, int sig) {
    CurrentFault = fault;
    AfterBytes = afterBytes;
    FaultSignal = sig;
}

uint64_t HashBytes(const uint8_t* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

void SetRefreshHook(RefreshHook hook) { InstalledRefreshHook = hook; }

void Refresh(const char* name) {
    if (InstalledRefreshHook != nullptr) InstalledRefreshHook(name);
}

// ---- reading ----

Result ReadHead(const char* name, size_t limit, std::vector<uint8_t>& out) {
    Stamp unused;
    return ReadHead(name, limit, out, unused);
}

Result ReadHead(const char* name, size_t limit, std::vector<uint8_t>& out, Stamp& stamp) {
    out.clear();
    stamp = Stamp{};
    // A pipe in the file's place must not hold the program up: it reads as
    // what it holds now.
    const os::File file = os::Open(name, os::OPEN_READ | os::OPEN_NO_WAIT);
    if (file == os::NO_FILE) return OpenFailure();
    return ReadStamped(file, limit, out, stamp);
}

Stamp StampOf(const char* name, size_t limit) {
    std::vector<uint8_t> bytes;
    Stamp stamp;
    const Result result = ReadHead(name, limit, bytes, stamp);
    // There but unreadable: known by its identity and times alone.
    os::Info info;
    if (!stamp.exists && result != MISSING && os::InfoOf(name, true, info)) stamp = StampFrom(info);
    return stamp;
}

Result ReadWhole(const char* name, size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    const os::File file = os::Open(name, os::OPEN_READ);
    if (file == os::NO_FILE) return OpenFailure();
    return ReadFile(file, limit, out, true);
}

Result ReadStandardInput(size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    return ReadFile(os::StandardInput(), limit, out, false);
}

Result ReadBlock(const char* name, void* buffer, size_t size, bool* longer) {
    const os::File file = os::Open(name, os::OPEN_READ | os::OPEN_REGULAR);
    if (file == os::NO_FILE) return OpenFailure();
    size_t got = 0;
    bool read = ReadInto(file, static_cast<uint8_t*>(buffer), size, got);
    if (read && longer != nullptr) {
        uint8_t more = 0;
        size_t extra = 0;
        read = ReadInto(file, &more, 1, extra);
        *longer = extra > 0;
    }
    const int readErrno = errno;
    const bool closed = os::Close(file) && CurrentFault != FAULT_READ_CLOSE;
    errno = readErrno;
    if (!read) return READ_FAILED;
    if (got != size) return SHORT;
    return closed ? DONE : CLOSE_FAILED;
}

Result OpenStream(const char* name, std::FILE*& file) {
    file = nullptr;
    const os::File opened = os::Open(name, os::OPEN_READ | os::OPEN_REGULAR);
    if (opened == os::NO_FILE) return OpenFailure();
    file = os::ReadStream(opened);
    return file != nullptr ? DONE : CANNOT_OPEN;
}

Result CloseStream(std::FILE* file) { return std::fclose(file) == 0 ? DONE : CLOSE_FAILED; }

Result ReadOwnFile(const char* name, size_t limit, std::vector<uint8_t>& out, Stamp& stamp) {
    out.clear();
    stamp = Stamp{};
    const os::File file = os::Open(name, os::OPEN_READ | os::OPEN_NO_WAIT | os::OPEN_NO_FOLLOW | os::OPEN_REGULAR);
    if (file == os::NO_FILE) return OpenFailure();
    os::Info info;
    if (!os::InfoOf(file, info)) {
        os::Close(file);
        return CANNOT_OPEN;
    }
    return ReadStamped(file, limit, out, stamp);
}

// ---- writing ----

Result Replace(const char* name, const uint8_t* data, size_t size) {
    os::Info info;
    // A file marked read-only (no one may write it) stays as it is, for root
    // too, as a read-only file does on every system; a folder is no file.
    if (os::InfoOf(name, true, info) &&
        (info.kind == os::FOLDER || (info.kind == os::REGULAR && (info.mode & 0222) == 0))) {
        errno = info.kind == os::FOLDER ? EISDIR : EACCES;
        return CREATE_FAILED;
    }
    const bool exists = os::InfoOf(name, false, info);
    // A link is written through by its name; a file that is one of several
    // hard links is written where it is, so that the links stay one file.
    if (exists && info.kind == os::LINK) return WriteWhere(name, data, size, true, true);
    if (exists && info.kind == os::REGULAR && info.links > 1) return WriteWhere(name, data, size, false, true);
    // A pipe or a device in the file's place is never replaced by a file.
    if (exists && info.kind != os::REGULAR) return CREATE_FAILED;

    unsigned mode = 0;
    if (exists) {
        // A file the user may not write stays as it is, as a plain create
        // over it would fail.
        if (!os::MayWrite(name)) return CREATE_FAILED;
        mode = info.mode & 07777;
    } else {
        mode = os::NewFileMode();
    }

    std::string temp;
    os::File file = os::NO_FILE;
    if (CurrentFault == FAULT_CREATE || CurrentFault == FAULT_TEMP)
        errno = EACCES;
    else
        file = os::MakeTempBeside(name, temp);
    if (file == os::NO_FILE) {
        // A folder that may not be written, with a file in it that may: the
        // file is written in place, as the plain form would. Any other reason
        // (no descriptors, no inodes left) leaves the old file as it is.
        if (exists && (errno == EACCES || errno == EPERM)) return WriteWhere(name, data, size, false, true);
        return CREATE_FAILED;
    }
    // The owner first: a change of owner may clear the set-id bits.
    if (exists) KeepOwner(file, info);
    if (!os::SetMode(file, mode)) {
        CloseKeepingErrno(file);
        RemoveKeepingErrno(temp.c_str());
        return CREATE_FAILED;
    }
    if (!WriteAll(file, data, size)) {
        CloseKeepingErrno(file);
        RemoveKeepingErrno(temp.c_str());
        return WRITE_FAILED;
    }
    const bool synced = os::Sync(file) && CurrentFault != FAULT_SYNC;
    const bool closed = os::Close(file) && CurrentFault != FAULT_CLOSE;
    os::Put put = os::PUT_FAILED;
    if (synced && closed && CurrentFault == FAULT_RENAME)
        errno = EACCES;
    else if (synced && closed)
        put = os::PutInPlace(temp.c_str(), name);
    if (put != os::PUT) {
        RemoveKeepingErrno(temp.c_str());
        return put == os::PUT_IN_USE ? IN_USE : CLOSE_FAILED;
    }
    return DONE;
}

Result WriteInPlace(const char* name, const void* data, size_t size) {
    return WriteWhere(name, static_cast<const uint8_t*>(data), size, true, false);
}

Result OpenAppend(const char* name, int& fd) {
    os::Info info;
    const bool device = os::NamesADevice(name) || (os::InfoOf(name, true, info) && info.kind != os::REGULAR);
    const unsigned flags = device ? os::OPEN_WRITE : os::OPEN_WRITE | os::OPEN_APPEND | os::OPEN_CREATE;
    const os::File file = os::Open(name, flags | os::OPEN_NO_WAIT);
    fd = file == os::NO_FILE ? -1 : os::WriteDescriptor(file);
    return fd >= 0 ? DONE : CREATE_FAILED;
}

bool Exists(const char* name) {
    os::Info info;
    return os::InfoOf(name, false, info);
}

bool SameFile(const char* a, const char* b) {
    os::Info ia;
    os::Info ib;
    return os::InfoOf(a, true, ia) && os::InfoOf(b, true, ib) && ia.device == ib.device && ia.inode == ib.inode;
}

Result Rename(const char* from, const char* to) { return os::Rename(from, to) ? DONE : CREATE_FAILED; }

Placed RenameNew(const char* from, const char* to) {
    if (os::RenameNoReplace(from, to)) return PLACED;
    return errno == EEXIST ? NAME_TAKEN : NOT_PLACED;
}

bool IsRegularFile(const char* name) {
    os::Info info;
    return os::InfoOf(name, false, info) && info.kind == os::REGULAR;
}

bool IsSameFile(const char* name, const Stamp& stamp) {
    os::Info info;
    return stamp.exists && os::InfoOf(name, false, info) && info.kind == os::REGULAR && info.device == stamp.device &&
           info.inode == stamp.inode;
}

Kind KindOf(const char* name) {
    os::Info info;
    if (!os::InfoOf(name, false, info)) return errno == ENOENT || errno == ENOTDIR ? KIND_MISSING : KIND_UNKNOWN;
    if (info.kind == os::LINK) return KIND_LINK;
    if (info.kind != os::REGULAR) return KIND_NOT_A_FILE;
    return info.owner == os::UserId() ? KIND_OWN_FILE : KIND_OTHER_OWNER;
}

Result MakeFolder(const char* name) {
    os::Info info;
    if (os::InfoOf(name, true, info)) return info.kind == os::FOLDER ? DONE : CANNOT_OPEN;
    if (os::InfoOf(name, false, info)) return CANNOT_OPEN;  // a dangling link
    if (os::MakeFolder(name)) return DONE;
    if (errno == EEXIST) return os::InfoOf(name, true, info) && info.kind == os::FOLDER ? DONE : CANNOT_OPEN;
    return CREATE_FAILED;
}

std::vector<std::string> FolderNames(const char* folder) {
    std::vector<std::string> names;
    for (std::string& name : os::FolderNames(folder))
        if (name != "." && name != "..") names.push_back(std::move(name));
    return names;
}

std::string ModifiedText(const Stamp& stamp) {
    os::LocalTime t{};
    if (!os::LocalTimeOf(stamp.modifiedNs / 1000000000, t)) return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return text;
}

// ---- one writer at a time ----

WriteLock::WriteLock(const char* lockName, int waitMs) {
    if (os::OnlyWriter()) {
        state_ = LOCK_HELD;
        return;
    }
    os::File file = OpenLockFile(lockName, onFolder_);
    if (file == os::NO_FILE && onFolder_) file = OpenFolderOf(lockName);
    if (file == os::NO_FILE) {
        error_ = errno != 0 ? errno : EIO;
        return;
    }
    const long long deadline = os::NowMs() + (waitMs > 0 ? waitMs : 0);
    for (;;) {
        const int error = os::TryLock(file);
        if (error == 0) {
            handle_ = file;
            state_ = LOCK_HELD;
            return;
        }
        // No locks on this file system: no turn can be taken.
        if (error != EAGAIN) {
            error_ = error;
            os::Close(file);
            return;
        }
        if (os::NowMs() >= deadline) break;
        os::SleepMs(LOCK_RETRY_MS);
    }
    os::Close(file);
    state_ = LOCK_BUSY;
}

WriteLock::~WriteLock() { Release(); }

void WriteLock::Release() {
    if (handle_ != os::NO_FILE) {
        os::Unlock(handle_);
        os::Close(handle_);
    }
    handle_ = os::NO_FILE;
    if (state_ == LOCK_HELD) state_ = LOCK_UNAVAILABLE;
}

// ---- what a writer killed part way leaves ----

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
        if (pid.size() > 10) return true;  // no process number is that long
        uint64_t number = 0;
        for (const char c : pid) number = number * 10 + static_cast<uint64_t>(c - '0');
        return !os::MayBeRunOfThisProgram(number);
    });
}

// ---- written from a signal handler ----

bool WriteNewFromHandler(const char* temp, const uint8_t* data, size_t size, unsigned mode) {
    // Made new, never through a link: a temporary name that someone has put a
    // link or a file at is never written through.
    const os::File file = os::Open(temp, os::OPEN_WRITE | os::OPEN_NEW | os::OPEN_NO_FOLLOW, mode & 07777);
    if (file == os::NO_FILE) return false;
    errno = 0;
    bool ok = true;
    size_t done = 0;
    while (ok && done < size) {
        const long n = os::WriteSome(file, data + done, size - done);
        if (n == 0) errno = ENOSPC;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    ok = ok && os::Sync(file);
    const int failure = errno;
    ok = os::Close(file) && ok;
    if (!ok) {
        const int cause = failure != 0 ? failure : errno;
        os::Remove(temp);
        errno = cause;
    }
    return ok;
}

void RemoveFromHandler(const char* name) { os::Remove(name); }

unsigned NewFileMode() { return os::NewFileMode(); }

std::string CurrentFolder() { return os::CurrentFolder(); }

std::string HomeFolder() { return os::HomeFolder(); }

}  // namespace files
