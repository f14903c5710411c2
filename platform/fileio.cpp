// The file module's shared part: the read and write loops and their injected
// faults, the hash of a stamp, the refresh hook. Uses each system's file
// primitives (fileio.h) and nothing of the program.
#include "platform/fileio.h"

#include <cerrno>

namespace files {
namespace {

Fault CurrentFault = FAULT_NONE;
size_t AfterBytes = 0;
int FaultSignal = 0;
RefreshHook InstalledRefreshHook = nullptr;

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

Result ReadHead(const char* name, size_t limit, std::vector<uint8_t>& out) {
    Stamp unused;
    return ReadHead(name, limit, out, unused);
}

namespace io {

Fault Injected() { return CurrentFault; }

size_t Allowed(Fault fault, size_t done, size_t want) {
    if (CurrentFault != fault) return want;
    if (done >= AfterBytes) return 0;
    return want < AfterBytes - done ? want : AfterBytes - done;
}

bool ReadInto(Handle h, uint8_t* buffer, size_t limit, size_t& got) {
    got = 0;
    while (got < limit) {
        const size_t want = Allowed(FAULT_READ, got, limit - got);
        if (want == 0) {
            errno = EIO;
            return false;
        }
        const long n = ReadSome(h, buffer + got, want);
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

Result ReadHandle(Handle h, size_t limit, std::vector<uint8_t>& out, bool closeIt) {
    out.resize(limit);
    size_t got = 0;
    const bool read = ReadInto(h, out.data(), limit, got);
    const int readErrno = errno;
    out.resize(got);
    const bool closed = !closeIt || (CloseOs(h) && CurrentFault != FAULT_READ_CLOSE);
    if (!read) {
        errno = readErrno;
        return READ_FAILED;
    }
    return closed ? DONE : CLOSE_FAILED;
}

bool WriteAll(Handle h, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        if ((CurrentFault == FAULT_KILL || CurrentFault == FAULT_SIGNAL) && done >= AfterBytes) {
            const Fault fault = CurrentFault;
            // A signal that the program survives (held back, or handled) is
            // sent once.
            if (fault == FAULT_SIGNAL) CurrentFault = FAULT_NONE;
            EndPartWay(fault, FaultSignal);
        }
        size_t want = Allowed(FAULT_KILL, done, size - done);
        want = Allowed(FAULT_SIGNAL, done, want);
        want = Allowed(FAULT_WRITE, done, want);
        if (want == 0) {
            errno = ENOSPC;
            return false;
        }
        const long n = WriteSome(h, data + done, want);
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

Result ReadBlockFrom(Handle h, void* buffer, size_t size, bool* longer) {
    size_t got = 0;
    bool read = ReadInto(h, static_cast<uint8_t*>(buffer), size, got);
    if (read && longer != nullptr) {
        uint8_t more = 0;
        size_t extra = 0;
        read = ReadInto(h, &more, 1, extra);
        *longer = extra > 0;
    }
    const int readErrno = errno;
    const bool closed = CloseOs(h) && CurrentFault != FAULT_READ_CLOSE;
    errno = readErrno;
    if (!read) return READ_FAILED;
    if (got != size) return SHORT;
    return closed ? DONE : CLOSE_FAILED;
}

}  // namespace io
}  // namespace files
