// What the file layer tells of a name that is no regular file: a pipe, a
// device or a folder in a file's place is a file that cannot be opened, never
// one that is not there, so that the user is told the true cause.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

class FileKinds : public ::testing::Test {
public:
    void SetUp() override {
        char dir[] = "/tmp/radlot-files-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

protected:
    fs::path dir_;
};

TEST_F(FileKinds, APipeADeviceOrAFolderCannotBeOpenedAndOnlyNothingIsMissing) {
    const std::string name = (dir_ / "rtable.7").string();
    struct Case {
        const char* what;
        std::function<void()> make;
        files::Result result;
        int error;
    };
    const Case cases[] = {
        {"nothing", [] {}, files::MISSING, ENOENT},
        {"a named pipe", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }, files::CANNOT_OPEN, EACCES},
        {"a link to a device", [&] { fs::create_symlink("/dev/zero", name); }, files::CANNOT_OPEN, EACCES},
        {"a folder", [&] { fs::create_directory(name); }, files::CANNOT_OPEN, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(name, ignored);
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

}  // namespace
