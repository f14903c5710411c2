// The file layer as every system gives it, the same on each (these run on
// the Linux build and in radlot.exe under Wine): names with å, ä, ö and
// spaces, the safe replace and what it keeps, a failed one that leaves the
// old file, what is no regular file told as such, the recovery write that
// never replaces. Cases that need one system's own things (a named pipe, a
// file held open on Windows) say so.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder whose name has å, ä, ö and spaces.
class FilesTest : public ::testing::Test {
public:
    void SetUp() override {
        const std::string id = std::to_string(std::random_device{}());
        dir_ = fs::temp_directory_path() / fs::path(u8"radlot spel å ä ö " + std::u8string(id.begin(), id.end()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        files::InjectFault(files::FAULT_NONE);
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    // A name in the folder as the program names files: UTF-8.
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
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        return names;
    }

protected:
    fs::path dir_;
};

using FileKinds = FilesTest;

files::Result ReplaceText(const std::string& name, const std::string& text) {
    return files::Replace(name.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A pipe, a device or a folder in a file's place is a file that cannot be
// opened, never one that is not there, so that the user is told the true
// cause.
TEST_F(FileKinds, APipeADeviceOrAFolderCannotBeOpenedAndOnlyNothingIsMissing) {
    const std::string name = Utf8("rtable.7");
    struct Case {
        const char* what;
        std::function<void()> make;
        files::Result result;
        int error;
    };
    const Case cases[] = {
        {"nothing", [] {}, files::MISSING, ENOENT},
#ifndef _WIN32
#ifndef __EMSCRIPTEN__  // the page's file system has no named pipes
        {"a named pipe", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }, files::CANNOT_OPEN, EACCES},
#endif
        {"a link to a device", [&] { fs::create_symlink("/dev/urandom", name); }, files::CANNOT_OPEN, EACCES},
#endif
        {"a folder", [&] { fs::create_directory(dir_ / "rtable.7"); }, files::CANNOT_OPEN, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(dir_ / "rtable.7", ignored);
        c.make();
        uint8_t block[4] = {};
        bool longer = false;
        errno = 0;
        EXPECT_EQ(files::ReadBlock(name.c_str(), block, sizeof block, &longer), c.result);
        EXPECT_EQ(errno, c.error) << std::strerror(errno);
        std::FILE* stream = nullptr;
        errno = 0;
        EXPECT_EQ(files::OpenStream(name.c_str(), stream), c.result);
        EXPECT_EQ(errno, c.error) << std::strerror(errno);
        EXPECT_EQ(stream, nullptr);
    }
}

TEST_F(FilesTest, NamesWithLettersAndSpacesReplaceReadAndStamp) {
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
    EXPECT_TRUE(files::SameFile(name.c_str(), Utf8("play1.pl1").c_str()));
    EXPECT_FALSE(files::SameFile(name.c_str(), Utf8("other").c_str()));
    EXPECT_EQ(Names(), std::vector<std::string>{"play1.pl1"});  // no temporary file left
}

// A replace keeps what the system keeps of a file (its permission bits, or
// its attributes on Windows), and never replaces a file marked read-only.
TEST_F(FilesTest, ReplaceKeepsTheAttributesAndRefusesAReadOnlyFile) {
    const std::string name = Utf8("play1.pl1");
    ASSERT_EQ(ReplaceText(name, "old"), files::DONE);
#ifdef _WIN32
    const std::wstring wide = (dir_ / "play1.pl1").wstring();
    ASSERT_NE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE), 0);
    ASSERT_EQ(ReplaceText(name, "new"), files::DONE);
    EXPECT_NE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    ASSERT_NE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY), 0);
#else
    ASSERT_EQ(chmod(name.c_str(), 0640), 0);
    ASSERT_EQ(ReplaceText(name, "new"), files::DONE);
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);
#endif
    EXPECT_EQ(Read("play1.pl1"), "new");
    errno = 0;
    EXPECT_EQ(ReplaceText(name, "refused"), files::CREATE_FAILED);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(Read("play1.pl1"), "new");
}

// A file with several names (hard links) stays one file: written where it
// stands, so every name shows the new content.
TEST_F(FilesTest, AFileOfSeveralNamesStaysOneFile) {
    const std::string name = Utf8("play1.pl1");
    ASSERT_EQ(ReplaceText(name, "old"), files::DONE);
    std::error_code ec;
    fs::create_hard_link(dir_ / "play1.pl1", dir_ / "copy.pl1", ec);
    if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
    ASSERT_EQ(ReplaceText(name, "new"), files::DONE);
    EXPECT_EQ(Read("copy.pl1"), "new");
    EXPECT_TRUE(files::SameFile(name.c_str(), Utf8("copy.pl1").c_str()));
}

// A folder named as a file to read or to replace is named as a folder.
TEST_F(FilesTest, AFolderIsToldAsOne) {
    fs::create_directory(dir_ / "folder");
    const std::string name = Utf8("folder");
    std::vector<uint8_t> bytes;
    errno = 0;
    EXPECT_EQ(files::ReadWhole(name.c_str(), 100, bytes), files::CANNOT_OPEN);
    EXPECT_EQ(errno, EISDIR);
    errno = 0;
    EXPECT_EQ(ReplaceText(name, "x"), files::CREATE_FAILED);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_STREQ(std::strerror(EISDIR), "Is a directory");
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

TEST_F(FilesTest, AFailedReplaceLeavesTheOldFileAndNoTemporary) {
    const std::string name = Utf8("play1.pl1");
    ASSERT_EQ(ReplaceText(name, "kept"), files::DONE);
    struct Case {
        files::Fault fault;
        files::Result result;
    };
    for (const Case c : {Case{files::FAULT_WRITE, files::WRITE_FAILED}, Case{files::FAULT_SYNC, files::CLOSE_FAILED},
                         Case{files::FAULT_CLOSE, files::CLOSE_FAILED}, Case{files::FAULT_RENAME, files::CLOSE_FAILED},
                         Case{files::FAULT_CREATE, files::CREATE_FAILED}, Case{files::FAULT_TEMP, files::DONE}}) {
        files::InjectFault(c.fault, 2);
        // A folder with no room for a temporary file: written in place.
        EXPECT_EQ(ReplaceText(name, "replacement"), c.result) << c.fault;
        files::InjectFault(files::FAULT_NONE);
        EXPECT_EQ(Read("play1.pl1"), c.result == files::DONE ? "replacement" : "kept") << c.fault;
        EXPECT_EQ(Names(), std::vector<std::string>{"play1.pl1"}) << c.fault;
        ASSERT_EQ(ReplaceText(name, "kept"), files::DONE);
    }
}

// The recovery write, as the last words make it (from a signal handler, or
// the thread of a console event): a new file, never over one, given its
// name only where that is free.
TEST_F(FilesTest, TheRecoveryWriteNeverReplaces) {
    const std::string name = Utf8("play1.sav");
    const std::string temp = Utf8("play1.sav.tmp1");
    const std::string data = "rows";
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    ASSERT_TRUE(files::WriteNewFromHandler(temp.c_str(), bytes, data.size(), files::NewFileMode()));
    errno = 0;
    EXPECT_FALSE(files::WriteNewFromHandler(temp.c_str(), bytes, data.size(), files::NewFileMode()));  // never over
    EXPECT_EQ(errno, EEXIST);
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
    EXPECT_EQ(files::KindOf(name.c_str()), files::KIND_OWN_FILE);
    EXPECT_EQ(files::ModifiedText(stamp).size(), 16u);  // 2026-12-15 19:40
}

// What writers killed part way leave: a replace's temporary file (the name,
// ".tmp" and six letters or digits), and a recovery write's (a prefix and
// the number of a process no longer running). Only those go.
TEST_F(FilesTest, WhatAKilledWriterLeftIsRemovedAndNothingElse) {
    for (const char* name : {"play1.pl1", "play1.pl1.tmpAb12Cd", "play1.pl1.tmp12", "play1.pl1.lock",
                             "play1.sav.tmp999999999", "play1.sav.tmp999999999-2", "play1.sav.tmpx1"})
        std::ofstream(dir_ / name) << "x";
    fs::create_directory(dir_ / "play1.pl1.tmpFolder");
    EXPECT_EQ(files::RemoveLeftTemps(Utf8("play1.pl1").c_str()), 1);
    EXPECT_EQ(files::RemoveOrphanTemps(Utf8("play1.sav.tmp").c_str()), 2);
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"play1.pl1", "play1.pl1.lock", "play1.pl1.tmp12", "play1.pl1.tmpFolder",
                                               "play1.sav.tmpx1"}));
}

#ifdef _WIN32
// Another program reading the file as it is replaced (another radlot reading
// play1.pl1 as it starts), where an open file cannot be replaced: the
// replace waits for it to let go, and a reader waits for a replace in
// progress; one that holds the file through the whole wait is told apart
// from any other failure, the old file and no temporary left. (Elsewhere an
// open file is replaced as any other.)
TEST_F(FilesTest, ReadersAndReplacesWaitForEachOtherAndAFileKeptInUseIsToldApart) {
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
#endif

}  // namespace
