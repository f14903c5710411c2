// The printer target, the same on every system over its primitives
// (platform/os.h): the buffer and its CR LF, the stall limit and ESC while the
// target takes nothing, the command's end. Uses the file module, and the
// console for ESC and for reporting device errors.
#include "platform/printer.h"

#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/os.h"

namespace con {

struct PrinterTarget {
    os::PrinterLine* line = nullptr;
    bool failed = false;  // a device error was met: everything else is dropped
    size_t used = 0;
    char buffer[512];
};

namespace {

int StallMs = DEFAULT_PRINTER_STALL_MS;
// Between two looks at the target and the keyboard while it does not move.
constexpr int SLICE_MS = 20;
constexpr int ESC_KEY = 27;

// The user gives up on the printer by typing ESC; other keys typed meanwhile
// stay for the program.
bool EscTyped() { return TakeWaitingKey(ESC_KEY); }

int SliceUntil(long long deadline) {
    const long long left = deadline - os::NowMs();
    if (left <= 0) return 0;
    return left < SLICE_MS ? static_cast<int>(left) : SLICE_MS;
}

void DeviceError(PrinterTarget* target) {
    if (!target->failed) ReportDeviceError();
    target->failed = true;
}

// The target never holds the program: while it takes nothing, the limit and
// the keyboard are looked at between short waits for it to take bytes again.
void FlushBuffer(PrinterTarget* target) {
    size_t done = 0;
    long long deadline = os::NowMs() + StallMs;
    while (!target->failed && done < target->used) {
        const long n = os::WritePrinterSome(target->line, target->buffer + done, target->used - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            deadline = os::NowMs() + StallMs;  // it moves: the limit starts again
            continue;
        }
        if (n < 0 || EscTyped() || os::NowMs() >= deadline) {
            DeviceError(target);
            break;
        }
        os::WaitPrinterWritable(target->line, SliceUntil(deadline));
    }
    target->used = 0;
}

// True once the command or the closing has ended, within the limit from now;
// false when it did not end in time or ESC was typed.
bool WaitForEnd(os::PrinterLine* line, int limitMs) {
    const long long deadline = os::NowMs() + limitMs;
    for (;;) {
        if (os::PrinterEnded(line)) return true;
        if (EscTyped()) return false;
        const int slice = SliceUntil(deadline);
        if (slice == 0) return false;
        os::WaitPrinterEnd(line, slice);
    }
}

void PutByte(PrinterTarget* target, char ch) {
    if (target->used == sizeof target->buffer) FlushBuffer(target);
    target->buffer[target->used++] = ch;
}

}  // namespace

PrinterTarget* OpenPrinterTarget() {
    auto* target = new PrinterTarget;
    std::string name;
    const bool named = os::EnvironmentValue("RADLOT_PRINTER", name) && !name.empty();
    if (named && name[0] == '|') {
        target->line = os::StartPrinterCommand(name.c_str() + 1);
    } else if (named) {
        // A regular file is appended to, so that a whole run lands in it
        // coupon after coupon; a device is opened as it is. None of it waits
        // for a reader of a named pipe (none there is off-line), and writes
        // never wait: they are bounded by FlushBuffer.
        int fd = -1;
        if (files::OpenAppend(name.c_str(), fd) == files::DONE) target->line = os::PrinterFileLine(fd);
    } else {
        // The spooler's default printer, the bytes as they are.
        target->line = os::StartPrinterCommand(nullptr);
    }
    if (target->line == nullptr) DeviceError(target);
    return target;
}

bool WritePrinterTarget(PrinterTarget* target, const char* data, size_t n) {
    if (target == nullptr) return false;
    for (size_t i = 0; i < n && !target->failed; ++i) {
        if (data[i] == '\n') PutByte(target, '\r');
        PutByte(target, data[i]);
    }
    return true;
}

void ClosePrinterTarget(PrinterTarget* target) {
    if (target == nullptr) return;
    if (target->line != nullptr) {
        FlushBuffer(target);
        if (!os::EndPrinterInput(target->line, target->failed)) DeviceError(target);
        // Given up already: not waited for; else it gets the stall limit to
        // end once it has its whole input.
        if (target->failed || !WaitForEnd(target->line, StallMs)) {
            DeviceError(target);
            os::StopPrinter(target->line);
        }
        if (!os::ClosePrinterLine(target->line)) DeviceError(target);
    }
    delete target;
}

void SetPrinterStallLimit(int milliseconds) { StallMs = milliseconds < 1 ? 1 : milliseconds; }
int PrinterStallLimit() { return StallMs; }

}  // namespace con
