// The printer target on Windows: RADLOT_PRINTER as a file (appended to) or a
// device (\\.\LPT1, a shared printer's \\server\name), or without it the
// default printer through the spooler, the bytes sent as they are (a job of
// the RAW data type). Every write, and the end of a spooler job, runs on a
// thread of its own while the program looks at the stall limit and the
// keyboard; a target that takes nothing for the limit, or ESC, fails the
// coupon as on other systems, the write is cancelled where the system can,
// and the thread is left to end by itself. The spooler's library is loaded
// only when it is used. Uses the operating system, the file module and the
// console (ESC, device errors).
#include <io.h>
#include <windows.h>
#include <winspool.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/windows/wide.h"

namespace con {
namespace {

int StallMs = DEFAULT_PRINTER_STALL_MS;
constexpr DWORD SLICE_MS = 20;
constexpr int ESC_KEY = 27;

// The spooler's calls, looked up once.
struct Spooler {
    bool loaded = false;
    decltype(&GetDefaultPrinterW) getDefault = nullptr;
    decltype(&OpenPrinterW) open = nullptr;
    decltype(&StartDocPrinterW) startDoc = nullptr;
    decltype(&StartPagePrinter) startPage = nullptr;
    decltype(&WritePrinter) write = nullptr;
    decltype(&EndPagePrinter) endPage = nullptr;
    decltype(&EndDocPrinter) endDoc = nullptr;
    decltype(&ClosePrinter) close = nullptr;
};

const Spooler& TheSpooler() {
    static Spooler Loaded;
    static bool Tried = false;
    if (Tried) return Loaded;
    Tried = true;
    const HMODULE lib = LoadLibraryW(L"winspool.drv");
    if (lib == nullptr) return Loaded;
    const auto find = [lib](auto& fn, const char* name) {
        fn =
            reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
        return fn != nullptr;
    };
    Loaded.loaded = find(Loaded.getDefault, "GetDefaultPrinterW") && find(Loaded.open, "OpenPrinterW") &&
                    find(Loaded.startDoc, "StartDocPrinterW") && find(Loaded.startPage, "StartPagePrinter") &&
                    find(Loaded.write, "WritePrinter") && find(Loaded.endPage, "EndPagePrinter") &&
                    find(Loaded.endDoc, "EndDocPrinter") && find(Loaded.close, "ClosePrinter");
    return Loaded;
}

// One operation on the target, shared by the thread that carries it out and
// the program, which may stop waiting for it; the last of the two frees it.
struct Job {
    enum Kind { WRITE, FINISH } kind = WRITE;
    HANDLE file = INVALID_HANDLE_VALUE;  // a file or device
    HANDLE printer = nullptr;            // or a spooler job
    std::vector<char> data;
    volatile LONG progress = 0;  // bytes taken so far
    volatile LONG ok = 0;
    volatile LONG refs = 2;
};

void Release(Job* job) {
    if (InterlockedDecrement(&job->refs) == 0) {
        // The program gave up on it: what it held is closed here.
        if (job->kind == Job::FINISH && job->file != INVALID_HANDLE_VALUE) CloseHandle(job->file);
        delete job;
    }
}

DWORD WINAPI RunJob(void* p) {
    auto* job = static_cast<Job*>(p);
    bool ok = true;
    if (job->kind == Job::WRITE) {
        size_t done = 0;
        while (ok && done < job->data.size()) {
            DWORD n = 0;
            const DWORD want = static_cast<DWORD>(job->data.size() - done);
            ok = job->printer != nullptr ? TheSpooler().write(job->printer, job->data.data() + done, want, &n) != 0
                                         : WriteFile(job->file, job->data.data() + done, want, &n, nullptr) != 0;
            ok = ok && n > 0;
            done += n;
            InterlockedExchange(&job->progress, static_cast<LONG>(done));
        }
    } else if (job->printer != nullptr) {
        const Spooler& s = TheSpooler();
        ok = s.endPage(job->printer) != 0;
        ok = s.endDoc(job->printer) != 0 && ok;
        ok = s.close(job->printer) != 0 && ok;
    } else {
        ok = CloseHandle(job->file) != 0;
        job->file = INVALID_HANDLE_VALUE;
    }
    InterlockedExchange(&job->ok, ok ? 1 : 0);
    Release(job);
    return 0;
}

ULONGLONG NowMs() { return GetTickCount64(); }

}  // namespace

struct PrinterTarget {
    int fd = -1;  // a file or device, as the file module opened it
    HANDLE printer = nullptr;
    bool failed = false;
    size_t used = 0;
    char buffer[512];
};

namespace {

void DeviceError(PrinterTarget* target) {
    if (!target->failed) ReportDeviceError();
    target->failed = true;
}

HANDLE FileOf(const PrinterTarget* target) {
    return target->fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(target->fd)) : INVALID_HANDLE_VALUE;
}

// Runs one operation under the stall limit; false when it failed, stalled or
// ESC was typed (the target is then given up).
bool RunTimed(PrinterTarget* target, Job* job) {
    DWORD id = 0;
    const HANDLE thread = CreateThread(nullptr, 0, RunJob, job, 0, &id);
    if (thread == nullptr) {
        job->refs = 1;
        Release(job);
        return false;
    }
    LONG seen = 0;
    ULONGLONG deadline = NowMs() + static_cast<ULONGLONG>(StallMs);
    bool ok = false;
    for (;;) {
        if (WaitForSingleObject(thread, SLICE_MS) == WAIT_OBJECT_0) {
            ok = job->ok != 0;
            break;
        }
        const LONG progress = job->progress;
        if (progress != seen) {
            seen = progress;
            deadline = NowMs() + static_cast<ULONGLONG>(StallMs);  // it moves: the limit starts again
        }
        if (TakeWaitingKey(ESC_KEY) || NowMs() >= deadline) {
            CancelSynchronousIo(thread);
            break;
        }
    }
    CloseHandle(thread);
    Release(job);
    if (!ok) DeviceError(target);
    return ok;
}

void FlushBuffer(PrinterTarget* target) {
    if (!target->failed && target->used > 0) {
        auto* job = new Job;
        job->kind = Job::WRITE;
        job->file = FileOf(target);
        job->printer = target->printer;
        job->data.assign(target->buffer, target->buffer + target->used);
        RunTimed(target, job);
    }
    target->used = 0;
}

void PutByte(PrinterTarget* target, char ch) {
    if (target->used == sizeof target->buffer) FlushBuffer(target);
    target->buffer[target->used++] = ch;
}

// A raw job on the default printer.
bool OpenSpooler(PrinterTarget* target) {
    const Spooler& s = TheSpooler();
    if (!s.loaded) return false;
    DWORD size = 0;
    s.getDefault(nullptr, &size);
    if (size == 0) return false;
    std::vector<wchar_t> name(size);
    if (s.getDefault(name.data(), &size) == 0) return false;
    HANDLE printer = nullptr;
    if (s.open(name.data(), &printer, nullptr) == 0 || printer == nullptr) return false;
    wchar_t docName[] = L"radlot";
    wchar_t dataType[] = L"RAW";
    DOC_INFO_1W doc{docName, nullptr, dataType};
    if (s.startDoc(printer, 1, reinterpret_cast<BYTE*>(&doc)) == 0) {
        s.close(printer);
        return false;
    }
    if (s.startPage(printer) == 0) {
        s.endDoc(printer);
        s.close(printer);
        return false;
    }
    target->printer = printer;
    return true;
}

}  // namespace

PrinterTarget* OpenPrinterTarget() {
    auto* target = new PrinterTarget;
    const wchar_t* wide = _wgetenv(L"RADLOT_PRINTER");
    bool opened = false;
    if (wide != nullptr && wide[0] == L'|') {
        opened = false;  // commands are a feature of the POSIX systems' shell
    } else if (wide != nullptr && wide[0] != L'\0') {
        opened = files::OpenAppend(files::Narrow(wide).c_str(), target->fd) == files::DONE;
    } else {
        opened = OpenSpooler(target);
    }
    if (!opened) DeviceError(target);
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
    FlushBuffer(target);
    if (target->fd >= 0 || target->printer != nullptr) {
        auto* job = new Job;
        job->kind = Job::FINISH;
        if (target->fd >= 0) {
            // The descriptor's handle goes to the job; the descriptor itself is
            // let go of without closing it twice.
            DuplicateHandle(GetCurrentProcess(), FileOf(target), GetCurrentProcess(), &job->file, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
            _close(target->fd);
            target->fd = -1;
        }
        job->printer = target->printer;
        target->printer = nullptr;
        if (job->file == INVALID_HANDLE_VALUE && job->printer == nullptr) {
            delete job;
            DeviceError(target);
        } else if (target->failed) {
            // Given up already: closed without waiting.
            job->refs = 1;
            DWORD id = 0;
            const HANDLE thread = CreateThread(nullptr, 0, RunJob, job, 0, &id);
            if (thread != nullptr) CloseHandle(thread);
        } else {
            RunTimed(target, job);
        }
    }
    delete target;
}

void SetPrinterStallLimit(int milliseconds) { StallMs = milliseconds < 1 ? 1 : milliseconds; }
int PrinterStallLimit() { return StallMs; }

}  // namespace con
