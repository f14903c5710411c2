// The printer's line on Windows: RADLOT_PRINTER as a file (appended to) or a
// device (\\.\LPT1, a shared printer's \\server\name), or without it the
// default printer through the spooler, the bytes sent as they are (a job of
// the RAW data type). Every write, and the end of a spooler job, runs on a
// thread of its own, so that the program can look at the stall limit and the
// keyboard meanwhile; a write given up on is cancelled where the system can,
// and the thread is left to end by itself. The spooler's library is loaded
// only when it is used. Uses the operating system only (the file module's
// descriptors).
#include <io.h>
#include <windows.h>
#include <winspool.h>

#include <type_traits>
#include <vector>

#include "platform/os.h"

namespace os {
namespace {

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

// A raw job on the default printer, or null.
HANDLE OpenSpooler() {
    const Spooler& s = TheSpooler();
    if (!s.loaded) return nullptr;
    DWORD size = 0;
    s.getDefault(nullptr, &size);
    if (size == 0) return nullptr;
    std::vector<wchar_t> name(size);
    if (s.getDefault(name.data(), &size) == 0) return nullptr;
    HANDLE printer = nullptr;
    if (s.open(name.data(), &printer, nullptr) == 0 || printer == nullptr) return nullptr;
    wchar_t docName[] = L"radlot";
    wchar_t dataType[] = L"RAW";
    DOC_INFO_1W doc{docName, nullptr, dataType};
    if (s.startDoc(printer, 1, reinterpret_cast<BYTE*>(&doc)) == 0) {
        s.close(printer);
        return nullptr;
    }
    if (s.startPage(printer) == 0) {
        s.endDoc(printer);
        s.close(printer);
        return nullptr;
    }
    return printer;
}

}  // namespace

struct PrinterLine {
    int fd = -1;  // a file or device, as the file module opened it
    HANDLE printer = nullptr;
    Job* job = nullptr;  // the write or the closing under way
    HANDLE thread = nullptr;
    LONG seen = 0;  // of the write's progress, what was told
};

namespace {

HANDLE FileOf(const PrinterLine* line) {
    return line->fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(line->fd)) : INVALID_HANDLE_VALUE;
}

// Runs a job on a thread of its own, watched (kept in the line) or left to
// end by itself; false when no thread could be made.
bool Run(PrinterLine* line, Job* job, bool watched) {
    if (!watched) job->refs = 1;
    DWORD id = 0;
    const HANDLE thread = CreateThread(nullptr, 0, RunJob, job, 0, &id);
    if (thread == nullptr) {
        job->refs = 1;
        Release(job);
        return false;
    }
    if (!watched) {
        CloseHandle(thread);
        return true;
    }
    line->job = job;
    line->thread = thread;
    line->seen = 0;
    return true;
}

bool Done(const PrinterLine* line) { return WaitForSingleObject(line->thread, 0) == WAIT_OBJECT_0; }

// Lets the watched job go: true when it ended well.
bool Forget(PrinterLine* line) {
    if (line->job == nullptr) return true;
    const bool ok = Done(line) && line->job->ok != 0;
    CloseHandle(line->thread);
    Release(line->job);
    line->job = nullptr;
    line->thread = nullptr;
    return ok;
}

}  // namespace

PrinterLine* PrinterFileLine(int fd) {
    auto* line = new PrinterLine;
    line->fd = fd;
    return line;
}

PrinterLine* StartPrinterCommand(const char* command) {
    // Commands are a feature of the POSIX systems' shell.
    if (command != nullptr) return nullptr;
    const HANDLE printer = OpenSpooler();
    if (printer == nullptr) return nullptr;
    auto* line = new PrinterLine;
    line->printer = printer;
    return line;
}

long WritePrinterSome(PrinterLine* line, const char* data, size_t n) {
    if (line->job == nullptr) {
        auto* job = new Job;
        job->kind = Job::WRITE;
        job->file = FileOf(line);
        job->printer = line->printer;
        job->data.assign(data, data + n);
        return Run(line, job, true) ? 0 : -1;
    }
    // The bytes taken since the last look; a write that has failed, or has
    // ended without taking them all, is a failure.
    const bool done = Done(line);
    const LONG progress = line->job->progress;
    const long taken = progress - line->seen;
    line->seen = progress;
    if (done) {
        const bool whole = line->job->ok != 0;
        Forget(line);
        if (!whole) return -1;
    }
    return taken;
}

void WaitPrinterWritable(PrinterLine* line, int ms) {
    if (line->thread != nullptr)
        WaitForSingleObject(line->thread, static_cast<DWORD>(ms));
    else
        Sleep(static_cast<DWORD>(ms));
}

bool EndPrinterInput(PrinterLine* line, bool givenUp) {
    if (line->job != nullptr) {
        // A write given up on.
        CancelSynchronousIo(line->thread);
        Forget(line);
    }
    if (line->fd < 0 && line->printer == nullptr) return true;
    auto* job = new Job;
    job->kind = Job::FINISH;
    if (line->fd >= 0) {
        // The descriptor's handle goes to the job; the descriptor itself is
        // let go of without closing it twice.
        DuplicateHandle(GetCurrentProcess(), FileOf(line), GetCurrentProcess(), &job->file, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        _close(line->fd);
        line->fd = -1;
    }
    job->printer = line->printer;
    line->printer = nullptr;
    if (job->file == INVALID_HANDLE_VALUE && job->printer == nullptr) {
        delete job;
        return false;
    }
    // Given up already: closed without waiting.
    return Run(line, job, !givenUp);
}

bool PrinterEnded(PrinterLine* line) { return line->thread == nullptr || Done(line); }

void WaitPrinterEnd(PrinterLine* line, int ms) { WaitPrinterWritable(line, ms); }

void StopPrinter(PrinterLine* line) {
    if (line->thread != nullptr) CancelSynchronousIo(line->thread);
}

bool ClosePrinterLine(PrinterLine* line) {
    const bool ok = Forget(line);
    delete line;
    return ok;
}

}  // namespace os
