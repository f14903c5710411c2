// The printer target on every system: a file is appended to coupon after
// coupon with CR LF; a device that takes nothing fails the coupon after the
// stall limit, and at once when ESC is typed, with the keys typed before it
// kept for the program. (The commands and the spooler of POSIX systems:
// tests/output/print_test.cpp.)
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/printer.h"
#include "tests/wincompat.h"

namespace {

namespace fs = std::filesystem;

void CountError(void* context) { ++*static_cast<int*>(context); }

// A fresh folder whose name has å, ä, ö and a space; RADLOT_PRINTER, the
// device error hook and the stall limit put back after each case.
class Printer : public ::testing::Test {
public:
    void SetUp() override {
        char pattern[] = "/tmp/radlot-printer-XXXXXX";
        base_ = mkdtemp(pattern);
        dir_ = base_ / fs::path(u8"skrivare å ä ö");
        fs::create_directories(dir_);
        con::SetDeviceErrorHook(CountError, &errors_);
        con::UseBackend(&backend_);
    }
    void TearDown() override {
        SetTarget(fs::path());
        con::SetPrinterStallLimit(con::DEFAULT_PRINTER_STALL_MS);
        con::SetDeviceErrorHook(nullptr, nullptr);
        con::UseBackend(nullptr);
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    // RADLOT_PRINTER as the user would set it (unset when empty).
    static void SetTarget(const fs::path& target) {
#ifdef _WIN32
        _wputenv_s(L"RADLOT_PRINTER", target.wstring().c_str());
#else
        if (target.empty())
            unsetenv("RADLOT_PRINTER");
        else
            setenv("RADLOT_PRINTER", target.c_str(), 1);
#endif
    }
    static void Print(const std::string& bytes) {
        con::PrinterTarget* target = con::OpenPrinterTarget();
        EXPECT_TRUE(con::WritePrinterTarget(target, bytes.data(), bytes.size()));
        con::ClosePrinterTarget(target);
    }

protected:
    fs::path base_;
    fs::path dir_;
    int errors_ = 0;
    con::HeadlessBackend backend_;
};

// A device that never takes a byte: a pipe whose reader is there but never
// reads, made at `path`.
class DeviceThatTakesNothing {
public:
    explicit DeviceThatTakesNothing(const fs::path& path) {
#ifdef _WIN32
        (void)path;
        name_ = L"\\\\.\\pipe\\radlot-stall-" + std::to_wstring(GetCurrentProcessId());
        server_ =
            CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 16, 16, 0, nullptr);
        ready_ = server_ != INVALID_HANDLE_VALUE;
#else
        name_ = path;
        ready_ = mkfifo(path.c_str(), 0600) == 0 && (reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK)) >= 0;
#endif
    }
    ~DeviceThatTakesNothing() {
#ifdef _WIN32
        if (ready_) CloseHandle(server_);
#else
        if (reader_ >= 0) close(reader_);
#endif
    }
    DeviceThatTakesNothing(const DeviceThatTakesNothing&) = delete;
    DeviceThatTakesNothing& operator=(const DeviceThatTakesNothing&) = delete;
    bool Ready() const { return ready_; }
    fs::path Name() const { return name_; }

private:
    bool ready_ = false;
#ifdef _WIN32
    std::wstring name_;
    HANDLE server_ = INVALID_HANDLE_VALUE;
#else
    fs::path name_;
    int reader_ = -1;
#endif
};

TEST_F(Printer, AFileIsAppendedToWithCrLf) {
    const fs::path file = dir_ / fs::path(u8"kuponger å.prn");
    SetTarget(file);
    Print("one\n");
    Print("two\nthree\r\n");
    EXPECT_EQ(errors_, 0);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\r\ntwo\r\nthree\r\r\n");
}

// A file that cannot be opened, or a command that fails (or that cannot be
// started at all, where no command can: on Windows and in the browser).
TEST_F(Printer, ATargetThatCannotBeOpenedOrACommandThatFailsIsOneDeviceError) {
    const fs::path targets[] = {dir_ / "no such folder" / "kuponger.prn", "|cat >/dev/null; exit 3"};
    for (const fs::path& target : targets) {
        SCOPED_TRACE(target.string());
        SetTarget(target);
        errors_ = 0;
        Print(std::string(2000, 'x'));
        EXPECT_EQ(errors_, 1);
    }
}

// Given up once, not held: after the stall limit, or at once on ESC (the
// limit then far too long to end the wait), a key typed before ESC kept.
TEST_F(Printer, ADeviceThatTakesNothingFailsAfterTheStallLimitOrAtEsc) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the page's file system has no named pipe, nor any device that stalls";
#endif
    struct Case {
        const char* what;
        int stallMs;
        bool esc;
    };
    const Case cases[] = {
        {"the stall limit", 300, false},
        {"ESC", 3600 * 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeviceThatTakesNothing device(dir_ / "device");
        ASSERT_TRUE(device.Ready());
        SetTarget(device.Name());
        con::SetPrinterStallLimit(c.stallMs);
        if (c.esc) {
            backend_.PushKey('x', 0);
            backend_.PushKey(27, 3);
        }
        errors_ = 0;
        Print(std::string(1 << 20, 'x'));
        EXPECT_EQ(errors_, 1);
        if (c.esc) {
            ASSERT_TRUE(con::KeyWaiting());
            EXPECT_EQ(con::ReadKey(), 'x');
            EXPECT_FALSE(con::KeyWaiting());
        }
        fs::remove(dir_ / "device");
    }
}

}  // namespace
