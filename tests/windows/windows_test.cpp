// The Windows layers under the program: the console's keys as the program's
// codes, files with UTF-16 names and the safe replace that keeps a file's
// attributes. (The printer and the console's ending events: tests/platform/.)
#include <windows.h>

#include <gtest/gtest.h>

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

files::Result ReplaceText(const std::string& name, const std::string& text) {
    return files::Replace(name.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST_F(WindowsFiles, Utf16NamesReplaceReadAndStamp) {
    const std::string name = Utf8("play1.pl1");
    ASSERT_EQ(ReplaceText(name, "first"), files::DONE);
    std::vector<uint8_t> bytes;
    files::Stamp before;
    ASSERT_EQ(files::ReadHead(name.c_str(), 100, bytes, before), files::DONE);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first");
    EXPECT_TRUE(before.exists);
    EXPECT_EQ(files::StampOf(name.c_str(), 100), before);
    ASSERT_EQ(ReplaceText(name, "second, longer"), files::DONE);
    EXPECT_EQ(Read("play1.pl1"), "second, longer");
    EXPECT_NE(files::StampOf(name.c_str(), 100), before);  // written by another: told apart
    EXPECT_TRUE(files::SameFile(name.c_str(), "play1.pl1"));
    EXPECT_FALSE(files::SameFile(name.c_str(), Utf8("other").c_str()));
    EXPECT_EQ(Names(), std::vector<std::string>{"play1.pl1"});  // no temporary file left
}

TEST_F(WindowsFiles, ReplaceKeepsTheAttributesAndRefusesAReadOnlyFile) {
    const std::string name = Utf8("play1.pl1");
    ASSERT_EQ(ReplaceText(name, "old"), files::DONE);
    const std::wstring wide = (dir_ / "play1.pl1").wstring();
    ASSERT_NE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE), 0);
    ASSERT_EQ(ReplaceText(name, "new"), files::DONE);
    EXPECT_EQ(Read("play1.pl1"), "new");
    EXPECT_NE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

    ASSERT_NE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    EXPECT_EQ(ReplaceText(name, "refused"), files::CREATE_FAILED);
    EXPECT_EQ(Read("play1.pl1"), "new");
}

// Another program reading the file as it is replaced (another radlot reading
// play1.pl1 as it starts), where an open file cannot be replaced: the
// replace waits for it to let go, and a reader waits for a replace in
// progress; one that holds the file through the whole wait is told apart
// from any other failure, the old file and no temporary left.
TEST_F(WindowsFiles, ReadersAndReplacesWaitForEachOtherAndAFileKeptInUseIsToldApart) {
    const std::string name = Utf8("play1.pl1");
    ASSERT_EQ(ReplaceText(name, "old"), files::DONE);
    const std::wstring wide = (dir_ / "play1.pl1").wstring();
    // As the program's own readers open it.
    HANDLE reader = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::thread done([reader] {
        Sleep(150);
        CloseHandle(reader);
    });
    EXPECT_EQ(ReplaceText(name, "new"), files::DONE);
    done.join();
    EXPECT_EQ(Read("play1.pl1"), "new");

    reader = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReplaceText(name, "refused"), files::IN_USE);
    CloseHandle(reader);
    EXPECT_EQ(Read("play1.pl1"), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"play1.pl1"});

    // The other way round: a reader meets a replace in progress, which
    // holds the file to itself for a moment, and waits for it.
    const HANDLE replacing =
        CreateFileW(wide.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(replacing, INVALID_HANDLE_VALUE);
    std::thread replaced([replacing] {
        Sleep(150);
        CloseHandle(replacing);
    });
    std::vector<uint8_t> bytes;
    EXPECT_EQ(files::ReadWhole(name.c_str(), 100, bytes), files::DONE);
    replaced.join();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

// A folder named as a file to read or to replace is named as a folder, in
// the words of other systems.
TEST_F(WindowsFiles, AFolderIsToldAsOne) {
    std::filesystem::create_directory(dir_ / "folder");
    const std::string name = Utf8("folder");
    std::vector<uint8_t> bytes;
    errno = 0;
    EXPECT_EQ(files::ReadWhole(name.c_str(), 100, bytes), files::CANNOT_OPEN);
    EXPECT_EQ(errno, EISDIR);
    errno = 0;
    EXPECT_EQ(ReplaceText(name, "x"), files::CREATE_FAILED);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_STREQ(std::strerror(EISDIR), "Is a directory");
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "folder"));
}

TEST_F(WindowsFiles, AFailedReplaceLeavesTheOldFileAndNoTemporary) {
    const std::string name = Utf8("play1.pl1");
    ASSERT_EQ(ReplaceText(name, "kept"), files::DONE);
    struct Case {
        files::Fault fault;
        files::Result result;
    };
    for (const Case c : {Case{files::FAULT_WRITE, files::WRITE_FAILED}, Case{files::FAULT_SYNC, files::CLOSE_FAILED},
                         Case{files::FAULT_RENAME, files::CLOSE_FAILED}, Case{files::FAULT_TEMP, files::DONE}}) {
        files::InjectFault(c.fault, 2);
        // A folder with no room for a temporary file: written in place.
        EXPECT_EQ(ReplaceText(name, "replacement"), c.result) << c.fault;
        files::InjectFault(files::FAULT_NONE);
        EXPECT_EQ(Read("play1.pl1"), c.result == files::DONE ? "replacement" : "kept") << c.fault;
        EXPECT_EQ(Names(), std::vector<std::string>{"play1.pl1"}) << c.fault;
        ASSERT_EQ(ReplaceText(name, "kept"), files::DONE);
    }
}

TEST_F(WindowsFiles, RecoveryWriteFromTheEventThread) {
    const std::string name = Utf8("play1.sav");
    const std::string temp = Utf8("play1.sav.tmp1");
    const std::string data = "rows";
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    ASSERT_TRUE(files::WriteNewFromHandler(temp.c_str(), bytes, data.size(), files::NewFileMode()));
    EXPECT_FALSE(files::WriteNewFromHandler(temp.c_str(), bytes, data.size(), files::NewFileMode()));  // never over
    EXPECT_EQ(files::RenameNew(temp.c_str(), name.c_str()), files::PLACED);
    EXPECT_EQ(Read("play1.sav"), "rows");
    ASSERT_TRUE(files::WriteNewFromHandler(temp.c_str(), bytes, 2, files::NewFileMode()));
    EXPECT_EQ(files::RenameNew(temp.c_str(), name.c_str()), files::NAME_TAKEN);  // a recovery file is never replaced
    files::RemoveFromHandler(temp.c_str());
    EXPECT_EQ(Read("play1.sav"), "rows");
    EXPECT_EQ(Names(), std::vector<std::string>{"play1.sav"});
    files::Stamp stamp;
    std::vector<uint8_t> read;
    ASSERT_EQ(files::ReadOwnFile(name.c_str(), 100, read, stamp), files::DONE);
    EXPECT_TRUE(files::IsSameFile(name.c_str(), stamp));
    EXPECT_TRUE(files::IsRegularFile(name.c_str()));
    EXPECT_EQ(files::ModifiedText(stamp).size(), 16u);  // 2026-12-15 19:40
}

TEST_F(WindowsFiles, OneWriterAtATime) {
    const std::string lock = Utf8("play1.pl1.lock");
    files::WriteLock first(lock.c_str(), 0);
    ASSERT_EQ(first.State(), files::LOCK_HELD);
    files::WriteLock second(lock.c_str(), 50);  // another handle: excluded too
    EXPECT_EQ(second.State(), files::LOCK_BUSY);
    first.Release();
    files::WriteLock third(lock.c_str(), 0);
    EXPECT_EQ(third.State(), files::LOCK_HELD);
    EXPECT_TRUE(files::Exists(lock.c_str()));  // the lock file stays
}

}  // namespace
