// The running program: the folder part of a path; its Windows command line
// split into arguments; and, where the system cannot say where the program
// is (no /proc), a path it was started by followed through links to the
// program's own folder, a bare name found on the PATH falling back to the
// installed program.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(FolderOf, UpToTheLastSeparator) {
    struct Case {
        const char* path;
        std::string folder;
    };
    const Case cases[] = {
        {"/usr/lib/radlot/radlot", "/usr/lib/radlot/"},
        {"/radlot", "/"},
        {"radlot", ""},
        {"", ""},
        {nullptr, ""},
#ifdef _WIN32
        {"C:\\Program Files\\radlot\\radlot.exe", "C:\\Program Files\\radlot\\"},
        {"C:/spel\\radlot/radlot.exe", "C:/spel\\radlot/"},
#else
        {"spel\\radlot", ""},  // a backslash is part of a name here
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(con::FolderOf(c.path), c.folder) << (c.path != nullptr ? c.path : "null");
}

// As the C runtime of Windows splits its command line.
TEST(WindowsCommandLine, SplitAsTheCRuntimeSplitsIt) {
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> args;
    };
    const Case cases[] = {
        {L"radlot.exe", {L"radlot.exe"}},
        {L"radlot a b", {L"radlot", L"a", L"b"}},
        {L"radlot  a\t b ", {L"radlot", L"a", L"b"}},  // blanks and tabs between, after
        {L"\"C:\\Program Files\\radlot.exe\" week", {L"C:\\Program Files\\radlot.exe", L"week"}},  // the name
        {L"C:\\spel\\radlot.exe \"rows\\\"", {L"C:\\spel\\radlot.exe", L"rows\""}},
        {L"radlot \"a b\" c", {L"radlot", L"a b", L"c"}},                  // spaces inside quotes
        {L"radlot \"\" x", {L"radlot", L"", L"x"}},                        // an empty argument
        {L"radlot \"\"", {L"radlot", L""}},                                // the last one empty
        {L"radlot a\"b c\"d", {L"radlot", L"ab cd"}},                      // quotes inside a word
        {L"radlot \\\"a", {L"radlot", L"\"a"}},                            // \" is a quote
        {L"radlot \\\\\"a b\"", {L"radlot", L"\\a b"}},                    // \\" is \ and a quote that opens
        {L"radlot \\\\\\\"a", {L"radlot", L"\\\"a"}},                      // \\\" is \ and a quote
        {L"radlot a\\\\b c\\d", {L"radlot", L"a\\\\b", L"c\\d"}},          // backslashes before no quote
        {L"radlot \"C:\\spel\\\\\" x", {L"radlot", L"C:\\spel\\", L"x"}},  // a folder's trailing backslash
        {L"radlot a\\", {L"radlot", L"a\\"}},                              // a trailing backslash
        {L"radlot \"a\"\"b\"", {L"radlot", L"a\"b"}},                      // "" inside quotes is one quote
        {L"radlot \"not closed", {L"radlot", L"not closed"}},
        {L"radlot \u00e5\u00e4\u00f6", {L"radlot", L"\u00e5\u00e4\u00f6"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::wstring> args = con::SplitCommandLine(c.line);
        EXPECT_EQ(args, c.args) << fs::path(c.line).string();
    }
}

#ifndef _WIN32

TEST(SelfPath, WithoutTheSystemsLinkTheProgramIsFoundByItsPathOrWhereItWasInstalled) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the page has no /proc, and knows its program's folder without looking";
#endif
    char pattern[] = "/tmp/radlot-self-XXXXXX";
    const fs::path dir = fs::canonical(mkdtemp(pattern));
    const fs::path program = dir / "lib" / "radlot" / "radlot";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
    fs::create_directory(dir / "bin");
    fs::create_symlink("../lib/radlot/radlot", dir / "bin" / "radlot");
    const std::string link = (dir / "bin" / "radlot").string();
    const std::string installed = program.string();
    const std::string missing = (dir / "none" / "radlot").string();

    struct Case {
        const char* what;
        const char* argv0;
        const char* installed;
        std::string expected;
    };
    const Case cases[] = {
        {"started through a link on the PATH by its path", link.c_str(), missing.c_str(), installed},
        {"started by a bare name: the installed program", "radlot", installed.c_str(), installed},
        {"a bare name and nothing installed: the name", "radlot", missing.c_str(), "radlot"},
        {"a bare name, no installed path", "radlot", nullptr, "radlot"},
        {"a path that leads nowhere stays as it was", missing.c_str(), installed.c_str(), missing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(con::SelfPathFrom(nullptr, c.argv0, c.installed), c.expected) << c.what;
        EXPECT_EQ(con::SelfPathFrom((dir / "no-such-link").c_str(), c.argv0, c.installed), c.expected) << c.what;
    }
    // Where the system can say, it is believed.
    EXPECT_EQ(con::SelfPathFrom("/proc/self/exe", "radlot", installed.c_str()),
              fs::read_symlink("/proc/self/exe").string());
    fs::remove_all(dir);
}

#endif
