// The Windows layers under the program: the console's keys as the program's
// codes, the printer as a file and as a device that takes nothing, and the
// console's ending events held back while the last words are kept. (The
// files and the lock are tested as on Linux: tests/platform/.)
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/signals.h"
#include "platform/windows/winkeys.h"

namespace {

using con::Extended;

TEST(WinKeys, KeyEventsAsTheProgramsCodes) {
    const uint32_t altGr = con::WIN_RIGHT_ALT | con::WIN_LEFT_CTRL;
    struct Case {
        uint16_t vk;
        char16_t unit;
        uint32_t state;
        int key;
    };
    const Case cases[] = {
        {0x70, 0, 0, Extended(con::SCAN_F1)},
        {0x73, 0, 0, Extended(con::SCAN_F4)},
        {0x79, 0, 0, Extended(con::SCAN_F10)},
        {0x26, 0, 0, Extended(con::SCAN_UP)},
        {0x28, 0, 0, Extended(con::SCAN_DOWN)},
        {0x25, 0, 0, Extended(con::SCAN_LEFT)},
        {0x27, 0, 0, Extended(con::SCAN_RIGHT)},
        {0x21, 0, 0, Extended(con::SCAN_PGUP)},
        {0x22, 0, 0, Extended(con::SCAN_PGDN)},
        {0x24, 0, 0, Extended(con::SCAN_HOME)},
        {0x23, 0, 0, Extended(con::SCAN_END)},
        {0x2E, 0, 0, Extended(con::SCAN_DEL)},
        {0x1B, 0x1B, 0, 27},                  // ESC
        {0x0D, 0x0D, 0, 13},                  // Enter
        {0x08, 0x08, 0, 8},                   // Backspace
        {0x41, u'a', 0, 'a'},                 // a letter
        {0x41, u'A', con::WIN_SHIFT, 'A'},    // with Shift
        {0xDD, u'å', 0, 0x86},                // å ä ö Å Ä Ö as code page 437
        {0xDE, u'ä', 0, 0x84},                //
        {0xC0, u'ö', 0, 0x94},                //
        {0xDD, u'Å', con::WIN_SHIFT, 0x8F},   //
        {0x32, u'@', altGr, '@'},             // AltGr characters as typed
        {0xE2, u'|', altGr, '|'},             //
        {0x43, 3, con::WIN_LEFT_CTRL, 3},     // Ctrl-C, a key as in the terminal
        {0x58, u'x', con::WIN_LEFT_ALT, -1},  // Alt with a character: no key
        {0x70, 0, con::WIN_SHIFT, -1},        // a named key with a modifier
        {0x26, 0, con::WIN_LEFT_CTRL, -1},    //
        {0x10, 0, con::WIN_SHIFT, -1},        // Shift alone
        {0x45, u'€', altGr, -1},              // not in code page 437
        {0xBA, 0, 0, -1},                     // a dead key's first press
    };
    for (const Case& c : cases)
        EXPECT_EQ(con::WinKey(c.vk, c.unit, c.state), c.key) << "vk " << c.vk << " unit " << int(c.unit);
}

// A fresh folder whose name has å, ä, ö and spaces, made current.
class WindowsFiles : public ::testing::Test {
public:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        const std::string id = std::to_string(GetCurrentProcessId());
        dir_ = std::filesystem::temp_directory_path() /
               std::filesystem::path(u8"radlot spel å ä ö " + std::u8string(id.begin(), id.end()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        files::InjectFault(files::FAULT_NONE);
        std::filesystem::current_path(previous_);
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir_, ec))
            SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(dir_, ec);
    }
    // The folder's path as UTF-8, as the program names files.
    std::string Utf8(const std::string& name) const {
        const std::u8string u = (dir_ / name).u8string();
        return std::string(u.begin(), u.end());
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        return names;
    }
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

// The printer's bytes, through the device error hook.
struct Printed {
    int errors = 0;
};
void CountError(void* context) { ++static_cast<Printed*>(context)->errors; }

TEST_F(WindowsFiles, PrinterFileIsAppendedToWithCrLf) {
    Printed printed;
    con::SetDeviceErrorHook(CountError, &printed);
    ASSERT_EQ(_wputenv_s(L"RADLOT_PRINTER", (dir_ / "kuponger.prn").wstring().c_str()), 0);
    for (const char* coupon : {"one\n", "two\n"}) {
        con::PrinterTarget* target = con::OpenPrinterTarget();
        EXPECT_TRUE(con::WritePrinterTarget(target, coupon, std::strlen(coupon)));
        con::ClosePrinterTarget(target);
    }
    _putenv_s("RADLOT_PRINTER", "");
    con::SetDeviceErrorHook(nullptr, nullptr);
    EXPECT_EQ(printed.errors, 0);
    EXPECT_EQ(Read("kuponger.prn"), "one\r\ntwo\r\n");
}

TEST_F(WindowsFiles, PrinterThatTakesNothingFailsAfterTheStallLimit) {
    // A device that never reads: a pipe whose other end takes no byte.
    const std::wstring pipe = L"\\\\.\\pipe\\radlot-stall-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE server =
        CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 16, 16, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    Printed printed;
    con::SetDeviceErrorHook(CountError, &printed);
    con::SetPrinterStallLimit(300);
    ASSERT_EQ(_wputenv_s(L"RADLOT_PRINTER", pipe.c_str()), 0);
    con::PrinterTarget* target = con::OpenPrinterTarget();
    const std::string coupon(64 * 1024, 'x');
    con::WritePrinterTarget(target, coupon.data(), coupon.size());
    con::ClosePrinterTarget(target);
    _putenv_s("RADLOT_PRINTER", "");
    con::SetPrinterStallLimit(con::DEFAULT_PRINTER_STALL_MS);
    con::SetDeviceErrorHook(nullptr, nullptr);
    EXPECT_EQ(printed.errors, 1);  // given up, not held
    CloseHandle(server);
}

// The console's ending event, on a thread of its own, takes the hold that
// SignalsHeldBack takes before it acts. Here a thread takes it while the last
// words are being kept on the main thread (the recovery file half written):
// it must wait for them, and then find them whole.
std::atomic<bool> WordsKept{false};
std::atomic<bool> EventWaited{false};
std::atomic<bool> EventFoundWords{false};
std::thread EventThread;

con::LastWords SlowLastWords() {
    EventThread = std::thread([] {
        const con::SignalsHeldBack held;
        EventWaited.store(WordsKept.load());
        const con::LastWords words = con::KeepBeforeEnd();
        EventFoundWords.store(words.message != nullptr && std::strcmp(words.message, "kept\n") == 0);
    });
    Sleep(300);
    WordsKept.store(true);
    return con::LastWords{"kept\n", nullptr};
}

TEST(WindowsEvents, AnEndingEventWaitsForTheLastWordsAndFindsThem) {
    con::SetLastWordsHook(SlowLastWords);
    const con::LastWords words = con::KeepBeforeEnd();
    EventThread.join();
    con::SetLastWordsHook(nullptr);
    ASSERT_NE(words.message, nullptr);
    EXPECT_TRUE(EventWaited.load()) << "the event acted while the last words were being kept";
    EXPECT_TRUE(EventFoundWords.load()) << "the event found no last words";
}

}  // namespace
