// The POSIX terminal's record for the ending signals. Uses the operating
// system and the signal module.
#include "platform/posix/heldterminal.h"

#include <atomic>
#include <cstring>

namespace con {
namespace {

// Two records: a new one is filled while a signal may still read the other,
// then made current with one atomic store.
struct Held {
    int fd;
    termios modes;
    size_t length;
    char reset[MAX_RESET_BYTES];
};
Held HeldRecords[2];
std::atomic<int> CurrentRecord{-1};  // index of the record in force, -1: none
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

void RestoreRecord() {
    const int current = CurrentRecord.load();
    if (current < 0) return;
    const Held& h = HeldRecords[current];
    // The reset first, while output processing is still as the program set
    // it; then the modes the terminal had before the program.
    WriteAllRaw(h.fd, h.reset, h.length);
    tcsetattr(h.fd, TCSANOW, &h.modes);
}

}  // namespace

bool HoldTerminal(int fd, const termios& modes, const char* reset, size_t length) {
    if (length > MAX_RESET_BYTES) return false;
    const int current = CurrentRecord.load();
    Held& next = HeldRecords[current == 0 ? 1 : 0];
    next.fd = fd;
    next.modes = modes;
    next.length = length;
    if (length > 0) std::memcpy(next.reset, reset, length);
    CurrentRecord.store(current == 0 ? 1 : 0);
    HoldTerminal(RestoreRecord);
    return true;
}

}  // namespace con
