// The command line: the built program run with arguments end to end in a
// folder of its own (export, odds, correct, the usage errors), checking its
// output, its status and the files it leaves. The odds file reader on its own
// is tested in oddsfile_test.cpp.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "platform/files.h"
#include "tests/rowfilebytes.h"
#include "week/weekfile.h"
#include "week/worth.h"

namespace {

namespace fs = std::filesystem;

std::string Repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line + "\n";
    return text;
}

// ---- the program run with arguments ----

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class CommandLine : public ::testing::Test {
public:
    void SetUp() override {
        char work[] = "/tmp/radlot-cli-XXXXXX";
        char logs[] = "/tmp/radlot-cli-out-XXXXXX";
        ASSERT_NE(mkdtemp(work), nullptr);
        ASSERT_NE(mkdtemp(logs), nullptr);
        dir_ = work;
        logs_ = logs;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        fs::remove_all(logs_, ignored);
    }

    // Runs the built radlot in the test's folder, standard input from
    // /dev/null (or `input`), standard output and error into files.
    Outcome Run(const std::vector<std::string>& args, const std::string* input = nullptr) {
        const std::string binary = std::string(RADLOT_BINARY_DIR) + "/radlot";
        const fs::path in = logs_ / "in";
        if (input != nullptr) WriteAll(in, *input);
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(127);
            const int i = open(input != nullptr ? in.c_str() : "/dev/null", O_RDONLY);
            const int o =
                open(stdoutTo_ != nullptr ? stdoutTo_ : (logs_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fileSizeLimit_ >= 0) {
                const rlimit limit{static_cast<rlim_t>(fileSizeLimit_), static_cast<rlim_t>(fileSizeLimit_)};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
            }
            const int e = open((logs_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (i < 0 || o < 0 || e < 0) _exit(127);
            dup2(i, 0);
            dup2(o, 1);
            dup2(e, 2);
            if (asNobody_ && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
            std::vector<char*> argv{const_cast<char*>(binary.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        Outcome outcome;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        outcome.out = ReadAll(logs_ / "out");
        outcome.err = ReadAll(logs_ / "err");
        return outcome;
    }

    // Every file of the folder (and of the folders in it, as "season/...")
    // with its content: what "nothing changed" means.
    std::map<std::string, std::string> Folder() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
            if (!entry.is_directory())
                files[fs::relative(entry.path(), dir_).string()] =
                    entry.is_regular_file() ? ReadAll(entry.path()) : "(no file)";
        return files;
    }

    // The names in the folder; the lock file that the writers of play1.pl1
    // take turns on stays after the first save.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& [name, content] : Folder()) names.insert(name);
        return names;
    }

protected:
    fs::path dir_;
    fs::path logs_;
    const char* stdoutTo_ = nullptr;  // standard output of the next runs, instead of the log
    long fileSizeLimit_ = -1;         // RLIMIT_FSIZE of the next runs, in bytes
    bool asNobody_ = false;           // the next runs as the user nobody (the tests run as root)
};

int Get16(const std::string& s, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

// A row file laid out by hand: rows as 13 characters '1', 'X', '2' or '-'
// (empty), odds that differ per match, a reserved area full of a pattern,
// targets 7.5, 2.5, 3 with tolerances 1, 2, 0 and match 2 set by hand.
std::string RowFile(const std::vector<std::string>& rows) {
    HandRowFile settings;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) settings.odds[static_cast<size_t>(m)] = {500 + m, 300, 200 - m};
    for (int i = 0; i < rows::RESERVED_SIZE; ++i)
        settings.reserved[static_cast<size_t>(i)] = static_cast<char>(i * 37 + 5);
    settings.manualOddsMask = 0x0002;
    return RowFileBytes(settings, rows);
}

const std::vector<std::string> ROWS = {"1X21X1121X2X1", "2221111XXX222", "1111111111111"};
const char* const EXPORT_TEXT =
    "Stryktipset\n"
    "E,1,X,2,1,X,1,1,2,1,X,2,X,1\n"
    "E,2,2,2,1,1,1,1,X,X,X,2,2,2\n"
    "E,1,1,1,1,1,1,1,1,1,1,1,1,1\n";

TEST_F(CommandLine, ExportWritesTheUploadFileToStandardOutputOrWholeToAFile) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
    Outcome o = Run({"export"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, EXPORT_TEXT);
    EXPECT_EQ(o.err, "");

    WriteAll(dir_ / "rows.txt", "last week's rows\n");
    o = Run({"export", "-o", "rows.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(ReadAll(dir_ / "rows.txt"), EXPORT_TEXT);
    EXPECT_EQ(ReadAll(dir_ / "play1.pl1"), RowFile(ROWS));
    EXPECT_EQ(Folder().size(), 2u);  // no temporary file left behind

    o = Run({"export", "--output=again.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadAll(dir_ / "again.txt"), EXPORT_TEXT);

    // A FILE that cannot be made leaves nothing behind, and the row file is
    // no FILE to export to.
    const auto before = Folder();
    o = Run({"export", "-o", "./play1.pl1"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(Folder(), before);
    o = Run({"export", "-o", "no/such/folder/rows.txt"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("no/such/folder/rows.txt"), std::string::npos) << o.err;
    EXPECT_EQ(Folder(), before);
}

TEST_F(CommandLine, ExportRefusesARowWithAnEmptyCellAndWritesNothing) {
    WriteAll(dir_ / "play1.pl1", RowFile({"1X21X1121X2X1", "1X21X1121X2X1", "1X21X1-21X2X1", "1-21X1121X2X1"}));
    WriteAll(dir_ / "rows.txt", "last week's rows\n");
    const auto before = Folder();
    for (const std::vector<std::string>& args : {std::vector<std::string>{"export"}, {"export", "-o", "rows.txt"}}) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("row 3 "), std::string::npos) << o.err;  // the first such row
        EXPECT_NE(o.err.find("match 7"), std::string::npos) << o.err;
        EXPECT_EQ(Folder(), before);
    }
}

TEST_F(CommandLine, ADamagedRowFileIsNeverUsedAndStaysAsItWas) {
    const std::string whole = RowFile(ROWS);
    std::string badCell = whole;
    badCell[172 + 26 + 4] = 5;  // row 2, match 3 holds 5
    std::string badCount = whole;
    badCount[0] = 0;
    struct Damage {
        const char* what;
        std::string file;
        const char* named;
    } damages[] = {
        {"one byte short", whole.substr(0, whole.size() - 1), "row 3"},
        {"a cell that is no sign", badCell, "row 2, match 3"},
        {"row count 0", badCount, "row count 0"},
        {"no settings", "", "settings block"},
    };
    WriteAll(dir_ / "week.csv", Repeat("45;30;25", 13));
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        WriteAll(dir_ / "play1.pl1", d.file);
        const auto before = Folder();
        for (const std::vector<std::string>& args : {std::vector<std::string>{"export"},
                                                     {"export", "-o", "rows.txt"},
                                                     {"odds", "week.csv"},
                                                     {"odds", "week.csv", "--targets"},
                                                     {"draw", "--rows", "20"},
                                                     {"rsystem", "7", "1X2,1X2,1X2,1X2,1X2,1X2,1X2,1,1,1,1,1,1"},
                                                     {"correct", "1X21X1121X2X1"},
                                                     {"reduce", "1X2,1X2,1X2,1X2,1,1,1,1,1,1,1,1,1"}}) {
            SCOPED_TRACE(args[0]);
            const Outcome o = Run(args);
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.out, "");
            EXPECT_NE(o.err.find("play1.pl1: "), std::string::npos) << o.err;
            EXPECT_NE(o.err.find(d.named), std::string::npos) << o.err;
            EXPECT_EQ(Folder(), before);
        }
    }
}

TEST_F(CommandLine, WithoutARowFileExportAndCorrectFailButOddsStartsFromTheDefaults) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export"}, {"export", "-o", "rows.txt"}, {"correct", "1X21X1121X2X1"}}) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("play1.pl1"), std::string::npos) << o.err;
        EXPECT_TRUE(Folder().empty());
    }

    WriteAll(dir_ / "week.csv", Repeat("1,85;3,40;4,50", 13));
    const Outcome o = Run({"odds", "week.csv"});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string made = ReadAll(dir_ / "play1.pl1");
    ASSERT_EQ(made.size(), 224u);  // 2 rows
    EXPECT_EQ(Get16(made, 0), 2);
    for (int m = 0; m < 13; ++m) {
        EXPECT_EQ(Get16(made, 2 + 6 * m), 512);
        EXPECT_EQ(Get16(made, 4 + 6 * m), 278);
        EXPECT_EQ(Get16(made, 6 + 6 * m), 210);
    }
    for (size_t i = 80; i < 158; ++i) EXPECT_EQ(made[i], 0);
    EXPECT_EQ(Get16(made, 158), 14);
    EXPECT_EQ(Get16(made, 160), 6);
    EXPECT_EQ(Get16(made, 162), 6);
    for (size_t at = 164; at < 170; at += 2) EXPECT_EQ(Get16(made, at), 0);
    EXPECT_EQ(Get16(made, 170), 0x1FFF);  // all 13 set by hand
    for (size_t at = 172; at < 224; at += 2) EXPECT_EQ(Get16(made, at), -1);
    EXPECT_NE(o.out.find(" 1   51.2   27.8   21.0"), std::string::npos) << o.out;
}

TEST_F(CommandLine, OddsReplaceOnlyTheOddsAndMarkEveryMatchSetByHand) {
    const std::string old = RowFile(ROWS);
    struct Form {
        const char* what;
        std::string text;
        int16_t first[3];
    } forms[] = {
        {"percentages as a Swedish spreadsheet writes them",
         "Match;1;X;2\n# the public's play\n\n" + Repeat("Hemmalag - Bortalag;45,5;30;24,5", 13),
         {455, 300, 245}},
        {"decimal odds with blanks", Repeat("1.85 3.40 4.50", 13), {512, 278, 210}},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.what);
        WriteAll(dir_ / "play1.pl1", old);
        WriteAll(dir_ / "week.csv", f.text);
        const Outcome o = Run({"odds", "week.csv"});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        const std::string now = ReadAll(dir_ / "play1.pl1");
        ASSERT_EQ(now.size(), old.size());
        for (int m = 0; m < 13; ++m)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(Get16(now, 2 + 6 * m + 2 * k), f.first[k]);
        EXPECT_EQ(now.substr(0, 2), old.substr(0, 2));      // row count
        EXPECT_EQ(now.substr(80, 90), old.substr(80, 90));  // reserved, targets, tolerances
        EXPECT_EQ(Get16(now, 170), 0x1FFF);
        EXPECT_EQ(now.substr(172), old.substr(172));  // the rows
        EXPECT_EQ(Names(), (std::set<std::string>{"play1.pl1", "play1.pl1.lock", "week.csv"}));
    }

    // Standard input as FILE.
    const std::string input = Repeat("50 25 25", 13);
    const Outcome o = Run({"odds", "-"}, &input);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Get16(ReadAll(dir_ / "play1.pl1"), 2), 500);
}

// Nothing outside can make a command lose or half-write a file: a file-size
// limit fails the save as a write error, with no temporary file left; a
// summary that cannot be written does not hide that the odds were saved; a
// pipe or a device named as the export's FILE is never replaced by a file.
TEST_F(CommandLine, OutsideFailuresLeaveEveryFileWholeAndSayWhatHappened) {
    WriteAll(dir_ / "week.csv", Repeat("45;30;25", 13));
    fileSizeLimit_ = 100;
    Outcome o = Run({"odds", "week.csv"});
    fileSizeLimit_ = -1;
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(Names(), (std::set<std::string>{"play1.pl1.lock", "week.csv"})) << "no play1.pl1, no temporary file";

    stdoutTo_ = "/dev/full";
    o = Run({"odds", "week.csv"});
    stdoutTo_ = nullptr;
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("saved all the same"), std::string::npos) << o.err;
    EXPECT_EQ(Get16(ReadAll(dir_ / "play1.pl1"), 2), 450);

    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0644), 0);
    o = Run({"export", "-o", "pipe"});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
    if (mknod((dir_ / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {  // a null device, where allowed
        o = Run({"export", "-o", "device"});
        EXPECT_EQ(o.status, 1);
        EXPECT_TRUE(fs::is_character_file(dir_ / "device"));
    }
}

// What a user meets alike on every system (the Windows build is held to the
// same status and words): a play1.pl1 marked read-only is never replaced, by
// root neither, and a folder named as a file to read or to write is named as
// one.
TEST_F(CommandLine, AReadOnlyRowFileAndAFolderForAFileAreRefusedWithTheirCause) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
    ASSERT_EQ(chmod((dir_ / "play1.pl1").c_str(), 0444), 0);
    WriteAll(dir_ / "week.csv", Repeat("45;30;25", 13));
    fs::create_directory(dir_ / "folder");
    const std::string readOnly = "radlot: play1.pl1: cannot be saved (Permission denied); the previous file is kept\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"draw", "--rows", "20"}, readOnly},
        {{"odds", "week.csv"}, readOnly},
        {{"week", "folder"}, "radlot: folder: Is a directory\n"},
        {{"odds", "folder"}, "radlot: folder: Is a directory\n"},
        {{"export", "-o", "folder"}, "radlot: folder: cannot be written (Is a directory); left as it was\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(ReadAll(dir_ / "play1.pl1"), RowFile(ROWS));
        EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "play1.pl1" || name == "play1.pl1.lock" || name == "week.csv" || name == "folder")
                << name;
        }
    }
}

TEST_F(CommandLine, RefusedOddsFilesChangeNothingAndNameTheLine) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
    const std::string good = Repeat("45;30;25", 6);
    struct Refused {
        const char* what;
        std::string text;
        const char* named;
    } cases[] = {
        {"twelve matches", Repeat("45;30;25", 12), "line 12: "},
        {"fourteen matches", Repeat("45;30;25", 14), "line 14: "},
        {"a line with two numbers", good + "45;55\n" + good, "line 7: "},
        {"a negative number", good + "45;-5;60\n" + good, "line 7: "},
        {"percentages that do not add up", good + "45;30;30\n" + good, "line 7: "},
        {"text where a number belongs", good + "45;trettio;25\n" + good, "line 7: "},
        {"odds whose margin is too large", good + "1.2;1.5;3\n" + good, "line 7: "},
        {"a first line that cannot be read", "inf inf inf\n" + Repeat("45;30;25", 12), "line 1: 'inf' is not"},
        {"a file both forms fit", Repeat("1,01;41;57", 13), "every line reads both"},
        {"percentages among odds", Repeat("1,85;3,40;4,50", 6) + "45;30;25\n" + Repeat("1,85;3,40;4,50", 6),
         "line 7: percentages, but"},
        {"terminal controls in a number", good + "45;\x1b]0;owned\x07\x1b[2J;25\n" + good,
         "line 7: '\\x1B]0' is not a number"},
        {"UTF-16 cut short",
         std::string("\xFF\xFE"
                     "4"
                     "\0"
                     "5"
                     "\0"
                     ";",
                     7),
         "line 1: not UTF-16LE text"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(dir_ / "week.csv", c.text);
        const auto before = Folder();
        const Outcome o = Run({"odds", "week.csv"});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(std::string("week.csv: ") + c.named), std::string::npos) << o.err;
        for (const char ch : o.err) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << o.err;
        EXPECT_EQ(Folder(), before);
    }
    const auto before = Folder();
    const Outcome o = Run({"odds", "missing.csv"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("missing.csv"), std::string::npos) << o.err;
    EXPECT_EQ(Folder(), before);
}

// The summary shows each match's text beside its percentages and the form the
// file was read in, so that a wrong order can be seen; what the file holds
// reaches the terminal escaped.
TEST_F(CommandLine, OddsSummaryShowsEachMatchBesideItsPercentages) {
    std::string text = "Nr;Match;1;X;2\n";
    for (int k = 1; k <= 13; ++k)
        text += std::to_string(k) + ";" + (k == 2 ? "Red\x1b[31m - Bell\x07" : "Lag " + std::to_string(k)) +
                ";\"1,85\";\"3,40\";\"4,50\"\n";
    WriteAll(dir_ / "week.csv", text);
    const Outcome o = Run({"odds", "week.csv"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("from week.csv (decimal odds), set by hand"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\n 1   51.2   27.8   21.0  Lag 1\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\n 2   51.2   27.8   21.0  Red\\x1B[31m - Bell\\x07\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\n13   51.2   27.8   21.0  Lag 13\n"), std::string::npos) << o.out;
    for (const char ch : o.out) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << o.out;

    // Without match texts the lines end at the percentages.
    WriteAll(dir_ / "week.csv", Repeat("45;30;25", 13));
    EXPECT_NE(Run({"odds", "week.csv"}).out.find("(percentages)"), std::string::npos);
    EXPECT_NE(Run({"odds", "week.csv"}).out.find("\n 1   45.0   30.0   25.0\n"), std::string::npos);
}

TEST_F(CommandLine, CorrectCountsRightSignsAsTheCorrectionScreenDoes) {
    const std::string result = "1X21X1121X2X1";
    WriteAll(dir_ / "play1.pl1", RowFile({
                                     "1X21X1121X2X1",  // 13
                                     "1X21X1121X2X2",  // 12
                                     "1X21X1121X2X-",  // 12: an empty cell is never right
                                     "2X21X1121X2X2",  // 11
                                     "2221X1121X2X2",  // 10
                                     "-------------",  // 0
                                     "2121X1121X2X2",  // 10
                                 }));
    const auto before = Folder();
    for (const char* given : {"1X21X1121X2X1", "1x21x1121x2x1"}) {
        const Outcome o = Run({"correct", given});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "13 rätt: 1\n12 rätt: 2\n11 rätt: 1\n10 rätt: 2\n");
        // The rows with empty cells are named: they can never be all right.
        EXPECT_EQ(o.err, "radlot: play1.pl1: 2 rows have empty cells and can never have 13 right\n");
    }
    const Outcome o = Run({"correct", "2X21X1121X2X2"});
    EXPECT_EQ(o.out, "13 rätt: 1\n12 rätt: 3\n11 rätt: 2\n10 rätt: 0\n");
    EXPECT_EQ(Folder(), before);
}

const char* const FOUR_FULL = "1,1X2,X,1X2,2,1X2,1,1X2,X,2,1,X,2";

TEST_F(CommandLine, ReduceWritesAProvenSystemAsTheRowsAndKeepsTheRestOfTheFile) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
    const std::string before = ReadAll(dir_ / "play1.pl1");
    Outcome o = Run({"reduce", FOUR_FULL, "--guarantee", "12"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out,
              "play1.pl1: 9 rows for 12 right (1,1X2,X,1X2,2,1X2,1,1X2,X,2,1,X,2), of a full system of 81 rows\n"
              "proven: each of the 81 covered results has a row with at least 12 right\n");
    const std::string after = ReadAll(dir_ / "play1.pl1");
    ASSERT_EQ(after.size(), 172u + 9 * 26);
    EXPECT_EQ(Get16(after, 0), 9);
    EXPECT_EQ(after.substr(2, 170), before.substr(2, 170));  // odds, targets, tolerances, hand-set mask
    // The singles as given; the full guards any sign, no two rows alike.
    std::set<std::string> rows;
    for (int r = 0; r < 9; ++r) {
        std::string row;
        for (int m = 0; m < 13; ++m) row += "1X2"[Get16(after, 172 + 26 * r + 2 * m)];
        for (const int m : {0, 2, 4, 6, 8, 9, 10, 11, 12}) EXPECT_EQ(row[m], "1?X?2?1?X21X2"[m]) << row;
        rows.insert(row);
    }
    EXPECT_EQ(rows.size(), 9u);
    EXPECT_EQ(Names(), (std::set<std::string>{"play1.pl1", "play1.pl1.lock"}));  // no temporary file left behind

    // The same line gives the same file; the correction counts the rows.
    o = Run({"reduce", FOUR_FULL, "--guarantee=12"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadAll(dir_ / "play1.pl1"), after);
    // A perfect code: one row, and one only, has 12 or 13 right.
    for (const char* result : {"12X2211XX21X2", "1XX12212X21X2", "11X1211XX21X2"}) {
        o = Run({"correct", result});
        const auto count = [&o](const std::string& right) {
            const size_t at = o.out.find(right + " rätt: ");
            return at == std::string::npos ? -1
                                           : std::stoi(o.out.substr(at + right.size() + std::string(" rätt: ").size()));
        };
        EXPECT_EQ(count("13") + count("12"), 1) << result << "\n" << o.out;
    }

    // Without a row file the system goes into a new one; a guarantee of 11 is
    // the default, and one row holding it becomes the two a file takes.
    fs::remove(dir_ / "play1.pl1");
    o = Run({"reduce", "1X,1,1,1,1,1,1,1,1,1,1,1,X2"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find(": 2 rows for 11 right"), std::string::npos) << o.out;
    EXPECT_EQ(Get16(ReadAll(dir_ / "play1.pl1"), 0), 2);
}

TEST_F(CommandLine, ReduceRefusesWhatNeedsMoreRowsThanASystemHolds) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
    const auto before = Folder();
    const std::string all = "1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,";
    for (const auto& [guards, guarantee, bound] :
         {std::tuple<std::string, const char*, const char*>{all + "1X2", "11", "4704"},
          {all + "1", "11", "1839"},
          {all + "1X2", "12", "59049"}}) {
        SCOPED_TRACE(guards);
        const Outcome o = Run({"reduce", guards, "--guarantee", guarantee});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(std::string("needs at least ") + bound + " rows for " + guarantee + " right"),
                  std::string::npos)
            << o.err;
        EXPECT_NE(o.err.find("nothing changed"), std::string::npos) << o.err;
        EXPECT_EQ(Folder(), before);
    }
}

TEST_F(CommandLine, UsageErrorsEndWithStatus2AndAUsageHint) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
    const auto before = Folder();
    struct Case {
        std::vector<std::string> args;
        std::string problem;  // the first line, after "radlot: "
    };
    const std::vector<Case> cases = {
        {{"play"}, "unknown command 'play'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--versions"}, "unknown option '--versions'"},
        {{"--version", "extra"}, "'--version' takes no arguments"},
        {{"export", "rows.txt"}, "export takes no FILE but through -o FILE"},
        {{"export", "-o"}, "option '-o' needs a value"},
        {{"export", "-o", "a.txt", "-o", "b.txt"}, "option --output given twice"},
        {{"export", "-q"}, "unknown option '-q'"},
        {{"odds"}, "odds takes one FILE"},
        {{"odds", "a.csv", "b.csv"}, "odds takes one FILE"},
        {{"odds", "-o", "a.csv"}, "unknown option '-o'"},
        {{"correct"}, "correct takes a RESULT and maybe an upload FILE"},
        {{"correct", "1X2"}, "a result is 13 signs 1, X or 2, such as 1X21X1121X2X1, not '1X2'"},
        {{"correct", "1X21X1121X2X12"}, "a result is 13 signs 1, X or 2, such as 1X21X1121X2X1, not '1X21X1121X2X12'"},
        {{"correct", "1X21X1121X2XA"}, "a result is 13 signs 1, X or 2, such as 1X21X1121X2X1, not '1X21X1121X2XA'"},
        {{"correct", "1X21X1121X2X1", "rows.txt", "more.txt"}, "correct takes a RESULT and maybe an upload FILE"},
        {{"week"}, "week takes one FILE, or --fetch"},
        {{"week", "a.json", "b.json"}, "week takes one FILE, or --fetch"},
        {{"week", "--targets", "a.json"}, "unknown option '--targets'"},
        {{"odds", "a.csv", "--targets=yes"}, "unknown option '--targets=yes'"},
        {{"draw", "--rows", "1"}, "--rows takes a number of rows, 2..1008, not '1'"},
        {{"draw", "--rows", "1009"}, "--rows takes a number of rows, 2..1008, not '1009'"},
        {{"draw", "--rows", "12a"}, "--rows takes a number of rows, 2..1008, not '12a'"},
        {{"draw", "--rows"}, "option '--rows' needs a value"},
        {{"draw", "--rows", "20", "--rows", "30"}, "option --rows given twice"},
        {{"draw", "--week", "week.json"}, "--week FILE goes with --max-winners W or --min-return R (or both)"},
        {{"draw", "--max-winners", "2"}, "--week FILE goes with --max-winners W or --min-return R (or both)"},
        {{"draw", "--week", "week.json", "--max-winners", "0"},
         "--max-winners takes the most expected 13-right winners of a row, above 0 with at most 3 decimals, not '0'"},
        {{"draw", "--week", "week.json", "--max-winners", "-1"},
         "--max-winners takes the most expected 13-right winners of a row, above 0 with at most 3 decimals, not '-1'"},
        {{"draw", "--week", "week.json", "--max-winners", "0.0001"},
         "--max-winners takes the most expected 13-right winners of a row, above 0 with at most 3 decimals, not "
         "'0.0001'"},
        {{"draw", "20"}, "draw takes no operands"},
        {{"rsystem", "6", "1X2,1X2,1X2,1X2,1X2,1X2,1,1,1,1,1,1,1"},
         "R takes the number of full covers, 7..11, not '6'"},
        {{"rsystem", "12", "1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X2,1"},
         "R takes the number of full covers, 7..11, not '12'"},
        {{"rsystem", "7", "1X2,1X2,1X2,1X2,1X2,1X2,1,1,1,1,1,1,1"},
         "R-7 takes 7 full covers 1X2; GUARDS has 6"},  // 6 full covers
        {{"rsystem", "7", "1X2,1X2,1X2,1X2,1X2,1X2,1X2,1,1,1,1,1"},
         "GUARDS is 13 groups separated by commas, not 12"},  // 12 groups
        {{"rsystem", "7", "1X2,1X2,1X2,1X2,1X2,1X2,1X2,1,1,1,1,1,1,1"},
         "GUARDS is 13 groups separated by commas, not 14"},  // 14 groups
        {{"rsystem", "7", "1X2,1X2,1X2,1X2,1X2,1X2,1X2,1X,1,1,1,1,1"},
         "match 8: a half guard; an R-system takes a single 1, X or 2, or 1X2 for a full cover"},  // a half cover
        {{"rsystem", "7", "1X2,1X2,1X2,1X2,1X2,1X2,1X2,,1,1,1,1,1"},
         "match 8: '' is not 1 to 3 of the signs 1, X and 2"},
        {{"rsystem", "7"}, "rsystem takes R and GUARDS"},
        {{"export", "--game", "lotto"}, "--game is stryktipset or europatipset, not 'lotto'"},
        {{"export", "--game"}, "option '--game' needs a value"},
        {{"reduce"}, "reduce takes GUARDS: 13 groups such as 1X2,1,X2,1X2,2,..."},
        {{"reduce", "1X2,1,1"}, "GUARDS is 13 groups separated by commas, not 3"},
        {{"reduce", "1X2,1,1,1,1,1,1,1,1,1,1,1,1,1"}, "GUARDS is 13 groups separated by commas, not 14"},
        {{"reduce", "1X2,1,1,1,1,1,1,1,1,1,1,1,Y"}, "match 13: 'Y' is no sign (1, X or 2)"},
        {{"reduce", "1X2,1,1,1,1,1,1,1,1,1,1,1,XX"}, "match 13: the sign X twice"},
        {{"reduce", "1X2,1,1,1,1,1,1,1,1,1,,1,1"}, "match 11: '' is not 1 to 3 of the signs 1, X and 2"},
        {{"reduce", "1,X,2,1,X,2,1,X,2,1,X,2,1"}, "no match is guarded: a reduced system needs a half or full guard"},
        {{"reduce", FOUR_FULL, "--guarantee", "9"}, "--guarantee takes the number right guaranteed, 10..12, not '9'"},
        {{"reduce", FOUR_FULL, "--guarantee", "13"}, "--guarantee takes the number right guaranteed, 10..12, not '13'"},
        {{"reduce", FOUR_FULL, "--guarantee=1l"}, "--guarantee takes the number right guaranteed, 10..12, not '1l'"},
        {{"reduce", FOUR_FULL, "--guarantee"}, "option '--guarantee' needs a value"},
        {{"reduce", FOUR_FULL, "--guarantee", "11", "--guarantee", "12"}, "option --guarantee given twice"},
        {{"reduce", FOUR_FULL, FOUR_FULL}, "reduce takes GUARDS: 13 groups such as 1X2,1,X2,1X2,2,..."},
        {{"reduce", FOUR_FULL, "-g", "12"}, "unknown option '-g'"},
        {{"worth"}, "worth takes --week FILE"},
        {{"worth", "--week"}, "option '--week' needs a value"},
        {{"worth", "--json", "up.txt"}, "worth takes --week FILE"},
        {{"worth", "--week", "w.json", "--top", "0"}, "--top takes a number of rows, 1..1008, not '0'"},
        {{"worth", "--week", "w.json", "--top", "1009"}, "--top takes a number of rows, 1..1008, not '1009'"},
        {{"worth", "--week", "w.json", "--top", "3", "up.txt"}, "--top lists rows of its own: no upload FILE with it"},
        {{"worth", "--week", "w.json", "a.txt", "b.txt"}, "worth takes maybe an upload FILE"},
        {{"worth", "--week", "w.json", "--split", "50,50,10,0"}, "--split 50,50,10,0 adds up to 110 %, above 100 %"},
        {{"worth", "--week", "w.json", "--split", "40,15,12"},
         "--split takes four percentages for 13, 12, 11 and 10 right, such as 40,15,12,25, not '40,15,12'"},
        {{"worth", "--week", "w.json", "--split", "40,15,12,25,8"},
         "--split takes four percentages for 13, 12, 11 and 10 right, such as 40,15,12,25, not '40,15,12,25,8'"},
        {{"worth", "--week", "w.json", "--return", "101"},
         "--return takes the percent of the net sale paid back, 0..100, not '101'"},
        {{"worth", "--week", "w.json", "--return", "-5"},
         "--return takes the percent of the net sale paid back, 0..100, not '-5'"},
        {{"worth", "--week", "w.json", "--min-payout", "-5"},
         "--min-payout takes the least payout per row in kronor, 0 or more, not '-5'"},
        {{"draw", "--week", "w.json", "--min-return", "-1"},
         "--min-return takes an amount in kronor per row, 0 or more, not '-1'"},
        {{"draw", "--week", "w.json", "--min-return", "x"},
         "--min-return takes an amount in kronor per row, 0 or more, not 'x'"},
        {{"draw", "--min-return", "1"}, "--week FILE goes with --max-winners W or --min-return R (or both)"},
        {{"draw", "--week", "w.json", "--max-winners", "2", "--split", "40,15,12,25"},
         "--return, --split, --min-payout and --jackpot go with --min-return R"},
        // Standard input is read once: never both the draw file and the upload file.
        {{"correct", "--week", "-", "-"}, "standard input can be the draw file or the upload file, not both"},
        {{"worth", "--week", "-", "-"}, "standard input can be the draw file or the upload file, not both"},
    };
    // The usage after the problem is the command's alone; before a command is
    // known, the program's.
    const std::set<std::string> commands = {"week",   "odds",   "draw",    "worth", "rsystem",
                                            "reduce", "export", "correct", "season"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : std::string()));
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        const size_t firstEnd = o.err.find('\n');
        EXPECT_EQ(o.err.substr(0, firstEnd), "radlot: " + c.problem);
        const std::string usage = commands.count(c.args[0]) != 0 ? "Usage: radlot " + c.args[0] + " "
                                                                 : "Usage: radlot [week | odds | draw | ";
        EXPECT_EQ(o.err.compare(firstEnd + 1, usage.size(), usage), 0) << o.err;
        for (const std::string& other : commands) {
            if (other == c.args[0]) continue;
            EXPECT_EQ(o.err.find("radlot " + other + " "), std::string::npos) << o.err;
        }
        EXPECT_TRUE(o.err.ends_with("Try 'radlot --help' for more.\n")) << o.err;
        EXPECT_EQ(Folder(), before);
    }
}

// A command that does not get its turn at play1.pl1 within the wait refuses
// and writes nothing; the turn is the lock on the lock file beside it.
TEST_F(CommandLine, ACommandThatFindsTheRowFileLockedRefusesAndWritesNothing) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
    const auto before = Folder();
    {
        const files::WriteLock other((dir_ / "play1.pl1.lock").c_str(), 0);
        ASSERT_TRUE(other.Held());
        const Outcome o = Run({"reduce", FOUR_FULL});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err,
                  "radlot: play1.pl1: another program held it locked for 5 seconds; nothing written, run the command "
                  "again\n");
        EXPECT_EQ(ReadAll(dir_ / "play1.pl1"), before.at("play1.pl1"));
    }
    EXPECT_EQ(Run({"reduce", FOUR_FULL}).status, 0);  // its turn, once the other lets go
}

// Every writer takes its turn on the same lock whoever runs it: a user who
// cannot open the lock file, cannot make it, or cannot lock the folder in
// place of something that is not a file gets no turn at all, and writes
// nothing, while another user (root here) may hold the lock meanwhile.
TEST_F(CommandLine, AWriterThatCannotTakeItsTurnRefusesAndWritesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "runs a command as another user, which needs root";
    const fs::path lock = dir_ / "play1.pl1.lock";
    const std::string noTurn = "radlot: play1.pl1: no turn can be taken on play1.pl1.lock";
    const struct Case {
        const char* what;
        mode_t folderMode;
        bool rootHolds;  // root holds the lock while the user's command runs
        std::function<void()> make;
        std::string told;
    } cases[] = {
        {"root's lock file, 0600", 0777, true,
         [&lock] {
             WriteAll(lock, "");
             ASSERT_EQ(chmod(lock.c_str(), 0600), 0);
         },
         noTurn + " (Permission denied); nothing written\n"},
        {"no lock file, in a folder the user may not write", 0755, false, [] {},
         noTurn + " (Permission denied); nothing written\n"},
        {"a folder by the lock file's name, in a folder the user may not read", 0733, true,
         [&lock] { fs::create_directory(lock); },
         noTurn + ", which is not a file, nor on the folder in its place (Permission denied); nothing written\n"},
    };
    WriteAll(dir_ / "week.csv", Repeat("45;30;25", 13));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(lock);
        WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
        ASSERT_EQ(chmod((dir_ / "play1.pl1").c_str(), 0666), 0);
        c.make();
        ASSERT_EQ(chmod(dir_.c_str(), c.folderMode), 0);
        {
            std::unique_ptr<files::WriteLock> held;
            if (c.rootHolds) {
                held = std::make_unique<files::WriteLock>(lock.c_str(), 0);
                ASSERT_TRUE(held->Held());
            }
            const auto before = Folder();
            asNobody_ = true;
            const Outcome o = Run({"odds", "week.csv"});
            asNobody_ = false;
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err, c.told);
            EXPECT_EQ(Folder(), before);
        }
        ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
    }
}

// What the user typed comes back in a message only through the escaper: no
// terminal control sequence, no character cut in half.
TEST_F(CommandLine, OutsideTextInAMessageIsEscapedWhole) {
    const struct {
        std::vector<std::string> args;
        const char* firstLine;
    } cases[] = {
        {{"reduce", "\x1b]0;PWN\a\x1b[31m,1,1,1,1,1,1,1,1,1,1,1,1X2"},
         "radlot: match 1: '\\x1B]0;PWN\\x07\\x1B[31m' is not 1 to 3 of the signs 1, X and 2"},
        {{"reduce", "1X2,1,1,1,1,1,1,1,1,1,1,1,1\xc3\x84"}, "radlot: match 13: '\xc3\x84' is no sign (1, X or 2)"},
        {{"reduce", "1X2,1,1,1,1,1,1,1,1,1,1,1,\xc3\x84"}, "radlot: match 13: '\xc3\x84' is no sign (1, X or 2)"},
        {{"reduce", "1X2,1,1,1,1,1,1,1,1,1,1,1,\xe2\x80\xae"}, "radlot: match 13: '\\u202E' is no sign (1, X or 2)"},
        {{"reduce", "1X2,1,1,1,1,1,1,1,1,1,1,1,X\xc3"}, "radlot: match 13: '\\xC3' is no sign (1, X or 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), c.firstLine);
        for (const char ch : o.err) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << o.err;
    }
}

TEST_F(CommandLine, HelpNamesEveryCommandAndVersionLeadsWithTheVersionLine) {
    for (const char* option : {"--help", "-h"}) {
        const Outcome o = Run({option});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        for (const char* named :
             {"radlot week FILE", "radlot odds FILE [--targets]",
              "radlot draw [--rows N] [--week FILE --max-winners W]", "radlot rsystem R GUARDS",
              "radlot export [-o FILE] [--game stryktipset|europatipset]", "radlot correct RESULT [FILE]",
              "radlot correct --week FILE [UPLOAD]", "radlot reduce GUARDS [--guarantee G]", "--help", "--version"})
            EXPECT_NE(o.out.find(named), std::string::npos) << named;
        EXPECT_EQ(o.out.find('\x1b'), std::string::npos);  // no terminal set up
    }
    for (const char* option : {"--version", "-V"}) {
        const Outcome o = Run({option});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out.substr(0, o.out.find('\n')), app::VersionLine());
    }
    EXPECT_EQ(app::VersionLine().rfind("radlot 1.", 0), 0u) << app::VersionLine();
    // The line names the generator's instruction set, which RADLOT_SIMD caps.
    setenv("RADLOT_SIMD", "scalar", 1);
    const Outcome capped = Run({"--version"});
    unsetenv("RADLOT_SIMD");
    EXPECT_EQ(capped.out.substr(0, capped.out.find('\n')).rfind("radlot 1.1 (scalar, ", 0), 0u) << capped.out;
    EXPECT_TRUE(Folder().empty());
}

// COMMAND --help is that command's help alone: its forms, each option with
// what it takes, and no other command's; the odds command's in full.
TEST_F(CommandLine, EachCommandsHelpIsItsOwn) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"week", {"--fetch", "--game GAME", "--draw N", "a draw number, 1..999999999"}},
        {"odds", {"--targets"}},
        {"draw",
         {"--rows N", "a number of rows, 2..1008", "--max-winners W", "above 0 with at most 3 decimals",
          "--min-return R", "--return P", "the percent of the net sale paid back, 0..100", "--split A,B,C,D",
          "--min-payout K", "--jackpot KR"}},
        {"worth", {"--week FILE", "--json", "--top N", "a number of rows, 1..1008", "GAME OPTIONS: --return P"}},
        {"rsystem", {"R full covers (7..11)"}},
        {"reduce", {"--guarantee G", "the number right guaranteed, 10..12"}},
        {"export", {"-o, --output FILE", "--game GAME"}},
        {"correct", {"--week FILE", "--result RESULT", "--fetch", "--json", "--game GAME", "--draw N"}},
        {"season", {"--json"}},
    };
    for (const auto& [command, named] : commands) {
        SCOPED_TRACE(command);
        const Outcome o = Run({command, "--help"});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out.rfind("Usage: radlot " + command + " ", 0), 0u) << o.out;
        for (const std::string& text : named) EXPECT_NE(o.out.find(text), std::string::npos) << text << "\n" << o.out;
        for (const auto& other : commands) {
            if (other.first == command) continue;
            EXPECT_EQ(o.out.find("radlot " + other.first + " "), std::string::npos) << other.first << "\n" << o.out;
        }
    }
    EXPECT_EQ(Run({"odds", "--help"}).out,
              "Usage: radlot odds FILE [--targets]\n"
              "                                read the week's percentages or decimal odds\n"
              "                                of the 13 matches from FILE (- for standard\n"
              "                                input) into ./play1.pl1; --targets also sets\n"
              "                                the sign targets from them\n"
              "\n"
              "Options:\n"
              "  --targets                     also set the sign targets from the odds\n"
              "\n"
              "Exit status: 0 done, 1 the data could not be used, 2 a usage error.\n");
    EXPECT_EQ(Run({"odds", "-h", "a.csv"}).status, 0);  // the help before the operands' count
    EXPECT_TRUE(Folder().empty());
}

// The manual page and the command line name the same options: each one the
// command line takes is in radlot(1), and each one radlot(1) names is taken.
TEST(CommandLineOptions, AreThoseOfTheManualPage) {
    const std::string page = ReadAll(fs::path(RADLOT_SOURCE_DIR) / "doc" / "radlot.1");
    // The page's source writes --min-payout as \-\-min\-payout.
    std::string text;
    for (size_t i = 0; i < page.size(); ++i) {
        if (page.compare(i, 2, "\\-") == 0) ++i;
        text += page[i];
    }
    std::set<std::string> inPage;
    const std::regex pattern(R"((^|[^\w-])(--[a-z]+(-[a-z]+)*|-[a-zA-Z])\b)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        inPage.insert((*it)[2]);
    const std::vector<std::string> taken = app::CommandLineOptions();
    for (const std::string& option : taken) EXPECT_EQ(inPage.count(option), 1u) << option << " is not in radlot(1)";
    for (const std::string& option : inPage) {
        if (!option.starts_with("--")) continue;
        EXPECT_NE(std::find(taken.begin(), taken.end(), option), taken.end())
            << option << " in radlot(1) is no option of the command line";
    }
}

// ---- the week's commands ----

// The public's play in doc/week.json, 1, X and 2 per match, and its net sale
// over the row price: the rows played.
const int PUBLIC[13][3] = {{58, 24, 18}, {47, 29, 24}, {41, 30, 29}, {52, 27, 21}, {55, 24, 21},
                           {36, 31, 33}, {44, 30, 26}, {51, 27, 22}, {47, 29, 24}, {35, 32, 33},
                           {38, 32, 30}, {31, 31, 38}, {42, 30, 28}};
const double ROWS_PLAYED = 27643404.0;

// The rows of a row file as signs 0, 1, 2 (or -1).
std::vector<std::vector<int>> RowsOf(const std::string& file) {
    std::vector<std::vector<int>> rows;
    for (int r = 0; r < Get16(file, 0); ++r) {
        std::vector<int> row(13);
        for (size_t m = 0; m < 13; ++m) row[m] = Get16(file, 172 + 26 * static_cast<size_t>(r) + 2 * m);
        rows.push_back(row);
    }
    return rows;
}

// A week as the README tells it, in a folder of its own: the draw file, the
// rows drawn, held to a value limit, exported and corrected; then an
// R-system instead.
TEST_F(CommandLine, AWeekFromTheDrawFileToTheExport) {
    WriteAll(dir_ / "week.json", ReadAll(fs::path(RADLOT_SOURCE_DIR) / "doc" / "week.json"));
    Outcome o = Run({"week", "week.json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    std::string file = ReadAll(dir_ / "play1.pl1");
    ASSERT_EQ(file.size(), 224u);  // the default two rows, kept
    // Arsenal - Chelsea, 1,83 3,70 4,30: 520.78, 257.58, 221.64 per mille.
    EXPECT_EQ(Get16(file, 2), 521);
    EXPECT_EQ(Get16(file, 4), 257);
    EXPECT_EQ(Get16(file, 6), 222);
    // Expected 5.55, 3.65, 3.80 signs: 11.1, 7.3, 7.6 half units, rounded to
    // 11, 7, 8 so that they add up to 26; tolerances 1.
    const int targets[6] = {11, 7, 8, 1, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Get16(file, 158 + 2 * static_cast<size_t>(i)), targets[i]) << i;
    EXPECT_EQ(Get16(file, 170), 0x1FFF);
    EXPECT_NE(o.out.find("draw 4876"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(" 1  Arsenal - Chelsea          52.1  25.7  22.2  58  24  18   0.90  1.07  1.23*\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(
        o.out.find("Expected '1' = 5.55  'X' = 3.65  '2' = 3.80\nTargets  '1' = 5.5\u00b11  'X' = 3.5\u00b11  '2' = "
                   "4\u00b11 (the rows kept)"),
        std::string::npos)
        << o.out;

    const std::string afterWeek = file;
    o = Run({"draw", "--rows", "1008"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("1008 rows drawn in "), std::string::npos) << o.out;
    file = ReadAll(dir_ / "play1.pl1");
    ASSERT_EQ(file.size(), 172u + 26u * 1008u);
    EXPECT_EQ(Get16(file, 0), 1008);
    EXPECT_EQ(file.substr(2, 170), afterWeek.substr(2, 170));  // the week's settings kept

    o = Run({"draw", "--week", "week.json", "--max-winners", "5"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("Every row has at most 5 expected 13-right winners"), std::string::npos) << o.out;
    file = ReadAll(dir_ / "play1.pl1");
    const auto rows = RowsOf(file);
    ASSERT_EQ(rows.size(), 1008u);
    std::set<std::vector<int>> distinct;
    for (const auto& row : rows) {
        double winners = ROWS_PLAYED;
        for (int m = 0; m < 13; ++m) {
            ASSERT_TRUE(row[static_cast<size_t>(m)] >= 0 && row[static_cast<size_t>(m)] <= 2);
            winners *= PUBLIC[m][row[static_cast<size_t>(m)]] / 100.0;
        }
        EXPECT_LE(winners, 5.0 + 1e-9);
        distinct.insert(row);
    }
    EXPECT_EQ(distinct.size(), 1008u);

    o = Run({"export", "--game", "europatipset", "-o", "rows.txt"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string upload = ReadAll(dir_ / "rows.txt");
    EXPECT_EQ(upload.rfind("Europatipset\nE,", 0), 0u);
    EXPECT_EQ(std::count(upload.begin(), upload.end(), '\n'), 1009);
    const Outcome own = Run({"correct", "1X21X1121X2X1"});
    const Outcome uploaded = Run({"correct", "1X21X1121X2X1", "rows.txt"});
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(uploaded.status, 0) << uploaded.err;
    EXPECT_EQ(uploaded.out, own.out);
    EXPECT_NE(own.out.find("13 rätt: "), std::string::npos);

    // A limit no row can meet: each row is taken at the tolerance limit, the
    // command names how many rows would break it, and play1.pl1 stays as it
    // was; the same for a least return no row reaches, and for both.
    const std::string beforeImpossible = ReadAll(dir_ / "play1.pl1");
    const struct {
        std::vector<std::string> args;
        const char* named;
    } impossible[] = {
        {{"draw", "--rows", "4", "--week", "week.json", "--max-winners", "0.001"},
         "4 of the 4 rows would have more than 0.001 expected 13-right winners"},
        {{"draw", "--rows", "5", "--week", "week.json", "--min-return", "50"},
         "5 of the 5 rows would have an expected return under 50 kr"},
        {{"draw", "--rows", "3", "--week", "week.json", "--min-return", "50", "--max-winners", "0.001"},
         "3 of the 3 rows would have more than 0.001 expected 13-right winners; 3 of the 3 rows would have an "
         "expected return under 50 kr"},
    };
    for (const auto& c : impossible) {
        o = Run(c.args);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(std::string("the draw cannot be met: ") + c.named), std::string::npos) << o.err;
        EXPECT_EQ(ReadAll(dir_ / "play1.pl1"), beforeImpossible);
    }

    // An R-8 system: 81 rows, the singles as given in every row.
    o = Run({"rsystem", "8", "1X2,1x2,1,X1 2,X,1X2,2,1X2,1,1X2,1X2,1X2,2"});
    EXPECT_EQ(o.status, 2) << "a blank is no sign";
    o = Run({"rsystem", "8", "1X2,1x2,1,2X1,X,1X2,2,1X2,1,1X2,1X2,1X2,2"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("R-8, 81 rows"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("at least 11 right whenever every single is right"), std::string::npos) << o.out;
    file = ReadAll(dir_ / "play1.pl1");
    ASSERT_EQ(file.size(), 172u + 26u * 81u);
    for (const auto& row : RowsOf(file)) {
        EXPECT_EQ(row[2], 0);
        EXPECT_EQ(row[4], 1);
        EXPECT_EQ(row[6], 2);
        EXPECT_EQ(row[8], 0);
        EXPECT_EQ(row[12], 2);
    }
    // Every single right: at least one row with 11 right.
    o = Run({"correct", "1212X12X1XXX2"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.find("13 rätt: 0\n12 rätt: 0\n11 rätt: 0\n"), std::string::npos) << o.out;
}

// What rows are worth: the system in play1.pl1 and the same rows as an upload
// file agree, in text and in JSON, with the model's own sum; the rows of the
// highest return are each worth what the plain sum over their neighbours
// gives; and a draw held to a least return takes only rows that reach it.
TEST_F(CommandLine, TheWorthOfTheRowsAndOfEveryRow) {
    const std::string weekText = ReadAll(fs::path(RADLOT_SOURCE_DIR) / "doc" / "week.json");
    WriteAll(dir_ / "week.json", weekText);
    week::WorthModel model;
    std::string problem;
    ASSERT_TRUE(week::ModelFromWeek(week::ReadWeekText(weekText), week::GameRules{}, model, problem)) << problem;
    ASSERT_EQ(Run({"week", "week.json"}).status, 0);
    Outcome o = Run({"rsystem", "8", "1X2,1X2,1,2X1,X,1X2,2,1X2,1,1X2,1X2,1X2,2"});
    ASSERT_EQ(o.status, 0) << o.err;
    std::vector<week::Row> rows;
    for (const auto& row : RowsOf(ReadAll(dir_ / "play1.pl1"))) {
        week::Row r{};
        for (int m = 0; m < 13; ++m) r[static_cast<size_t>(m)] = static_cast<rows::Sign>(row[static_cast<size_t>(m)]);
        rows.push_back(r);
    }
    const week::SystemWorth worth = week::WorthOfRows(model, rows);
    const auto before = Folder();

    o = Run({"worth", "--week", "week.json", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json json = nlohmann::json::parse(o.out);
    EXPECT_EQ(json["rows"], 81);
    EXPECT_EQ(json["cost"], 81.0);
    ASSERT_EQ(json["levels"].size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const auto& level = json["levels"][static_cast<size_t>(k)];
        EXPECT_EQ(level["right"], 13 - k);
        EXPECT_DOUBLE_EQ(level["atLeastProbability"].get<double>(), worth.atLeastProbability[k]);
        EXPECT_DOUBLE_EQ(level["expectedRows"].get<double>(), worth.expectedRows[k]);
        EXPECT_DOUBLE_EQ(level["expectedPayout"].get<double>(), worth.expectedPayout[k]);
    }
    EXPECT_DOUBLE_EQ(json["expectedReturn"].get<double>(), worth.expectedReturn);
    EXPECT_DOUBLE_EQ(json["returnRate"].get<double>(), worth.expectedReturn / 81);
    EXPECT_DOUBLE_EQ(json["winAtLeastStakeProbability"].get<double>(), worth.winAtLeastStakeProbability);

    o = Run({"worth", "--week", "week.json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Stryktipset, draw 4876: net sale 27643404.00 kr, 27643404 rows played; 65 % paid back, "
                         "split 40/15/12/25 %, at least 15.00 kr a row\n81 rows from play1.pl1, cost 81.00 kr\n"),
              std::string::npos)
        << o.out;
    char line[96];
    std::snprintf(line, sizeof line, "Expected return %.2f kr, %.4f kr per krona staked\n", worth.expectedReturn,
                  worth.expectedReturn / 81);
    EXPECT_NE(o.out.find(line), std::string::npos) << o.out;
    EXPECT_EQ(Folder(), before);

    // The same rows as an upload file: the same figures.
    ASSERT_EQ(Run({"export", "-o", "up.txt"}).status, 0);
    o = Run({"worth", "--week", "week.json", "up.txt", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(nlohmann::json::parse(o.out), json);
    // Another split and return pay in proportion.
    o = Run({"worth", "--week", "week.json", "--json", "--return", "32.5", "--split", "40,15,12,25", "--min-payout",
             "7,5"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NEAR(nlohmann::json::parse(o.out)["expectedReturn"].get<double>(), worth.expectedReturn / 2,
                worth.expectedReturn * 1e-9);

    o = Run({"worth", "--week", "week.json", "--top", "3", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json top = nlohmann::json::parse(o.out)["top"];
    ASSERT_EQ(top.size(), 3u);
    double last = 1e300;
    for (const auto& entry : top) {
        const std::string text = entry["row"];
        rows::Sign signs[13];
        ASSERT_TRUE(app::ParseResult(text.c_str(), signs)) << text;
        week::Row row{};
        std::copy(signs, signs + 13, row.begin());
        const double expected = week::ReturnOfRowPlain(model, row);
        EXPECT_NEAR(entry["expectedReturn"].get<double>(), expected, expected * 1e-9) << text;
        EXPECT_LE(expected, last);
        last = expected;
    }
    EXPECT_GT(last, 1.0);  // the week holds rows worth more than their price

    o = Run({"draw", "--rows", "30", "--week", "week.json", "--min-return", "0.9"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Every row has an expected return of at least 0.9 kr"), std::string::npos) << o.out;
    for (const auto& drawn : RowsOf(ReadAll(dir_ / "play1.pl1"))) {
        week::Row row{};
        for (int m = 0; m < 13; ++m)
            row[static_cast<size_t>(m)] = static_cast<rows::Sign>(drawn[static_cast<size_t>(m)]);
        EXPECT_GE(week::ReturnOfRowPlain(model, row), 0.9);
    }

    // Rows with empty cells are not weighed.
    WriteAll(dir_ / "play1.pl1", RowFile({"1X21X1121X2X1", "1X21X1-21X2X1"}));
    const auto withEmpty = Folder();
    o = Run({"worth", "--week", "week.json"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("play1.pl1: row 2 has no sign in match 7"), std::string::npos) << o.err;
    EXPECT_EQ(Folder(), withEmpty);
}

TEST_F(CommandLine, OddsSetTheTargetsOnlyWhenAskedAndSayWhenTheyMissTheOdds) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));  // targets 7.5, 2.5, 3; tolerances 1, 2, 0
    WriteAll(dir_ / "week.csv", Repeat("1,83;3,70;4,30", 13));
    Outcome o = Run({"odds", "week.csv"});
    ASSERT_EQ(o.status, 0) << o.err;
    std::string file = ReadAll(dir_ / "play1.pl1");
    EXPECT_EQ(Get16(file, 158), 15);
    EXPECT_EQ(Get16(file, 164), 1);
    // 13 x 521, 257, 222 per mille: 6.77, 3.34, 2.89 signs; X misses 2.5±2
    // by no more than the tolerance, but 2 misses 3±0.
    EXPECT_NE(o.out.find("Expected '1' = 6.77  'X' = 3.34  '2' = 2.89\nbut the targets are '1' = 7.5\u00b11  'X' = "
                         "2.5\u00b12  '2' = 3\u00b10: --targets sets them"),
              std::string::npos)
        << o.out;

    o = Run({"odds", "--targets", "week.csv"});
    ASSERT_EQ(o.status, 0) << o.err;
    file = ReadAll(dir_ / "play1.pl1");
    const int targets[6] = {13, 7, 6, 1, 1, 1};  // 13.546, 6.682, 5.772 half units
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Get16(file, 158 + 2 * static_cast<size_t>(i)), targets[i]) << i;
    EXPECT_EQ(file.substr(172), RowFile(ROWS).substr(172));  // the rows kept
    EXPECT_NE(o.out.find("Targets  '1' = 6.5\u00b11  'X' = 3.5\u00b11  '2' = 3\u00b11"), std::string::npos) << o.out;
    // Now they fit: no word about them.
    o = Run({"odds", "week.csv"});
    EXPECT_EQ(o.out.find("Expected"), std::string::npos) << o.out;
}

// Whatever is wrong with a draw file or an upload file, no file changes and
// the message names the problem.
TEST_F(CommandLine, RefusedWeekAndUploadFilesChangeNothing) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
    std::string week = ReadAll(fs::path(RADLOT_SOURCE_DIR) / "doc" / "week.json");
    const auto replaced = [&week](const std::string& from, const std::string& to) {
        std::string text = week;
        const size_t at = text.find(from);
        return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
    };
    struct Refused {
        const char* what;
        std::string text;
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {"not JSON", week.substr(0, 200), {"week", "in.json"}, "in.json: not JSON: parse error at line "},
        {"odds of 1,00",
         replaced("\"1,83\"", "\"1,00\""),
         {"week", "in.json"},
         "event 1: odds.one is at or below 1.00"},
        {"the public at 110 %", replaced("\"58\"", "\"68\""), {"week", "in.json"}, "svenskaFolket adds up to 110 %"},
        {"an event twice",
         replaced("\"eventNumber\": 7", "\"eventNumber\": 8"),
         {"week", "in.json"},
         "event 8 is there twice"},
        {"no net sale for the value",
         replaced("\"currentNetSale\"", "\"netSale\""),
         {"draw", "--week", "in.json", "--max-winners", "2"},
         "no currentNetSale"},
        {"no public for the value",
         replaced("\"svenskaFolket\"", "\"folket\""),
         {"draw", "--week", "in.json", "--max-winners", "2"},
         "event 13 has no svenskaFolket"},
        {"a bad draw file for the value",
         week.substr(0, 10),
         {"draw", "--week", "in.json", "--max-winners", "2"},
         "not JSON"},
        {"a missing draw file", "", {"draw", "--week", "missing.json", "--max-winners", "2"}, "missing.json: "},
        {"an upload file with a bad row",
         "Stryktipset\nE,1,1,1\n",
         {"correct", "1X21X1121X2X1", "in.json"},
         "in.json: line 2: "},
        {"an upload file of another game",
         "Topptipset\n",
         {"correct", "1X21X1121X2X1", "in.json"},
         "in.json: line 1: "},
        {"no net sale for the worth",
         replaced("\"currentNetSale\"", "\"netSale\""),
         {"worth", "--week", "in.json"},
         "in.json: no currentNetSale"},
        {"no row price for the least return",
         replaced("\"rowPrice\"", "\"price\""),
         {"draw", "--week", "in.json", "--min-return", "1"},
         "in.json: no rowPrice"},
        {"no public for the worth",
         replaced("\"svenskaFolket\"", "\"folket\""),
         {"worth", "--week", "in.json", "--top", "3"},
         "event 13 has no svenskaFolket"},
        {"a game of unknown payout",
         replaced("\"Stryktipset\"", "\"Topptipset\""),
         {"worth", "--week", "in.json", "--return", "65"},
         "productName 'Topptipset' is a game whose payout radlot does not know; give --return and --split"},
        {"an upload file with an empty cell",
         "Stryktipset\nE,1,,1,1,1,1,1,1,1,1,1,1,1\n",
         {"worth", "--week", "week.json", "in.json"},
         "in.json: line 2: "},
    };
    WriteAll(dir_ / "week.json", week);
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.text.empty()) WriteAll(dir_ / "in.json", c.text);
        const auto before = Folder();
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
        EXPECT_EQ(Folder(), before);
    }
}

// ---- the result from the draw file ----

// doc/week.json after the round: each event's full-time score for its sign
// of `result` (2-1, 1-1, 0-2); event `special` (when it is not 0) has no
// score but the state `status`, and `fields` in place of "cancelled": false.
std::string AfterTheRound(const std::string& result, int special = 0, const std::string& fields = "",
                          const std::string& status = "Slut") {
    std::string week = ReadAll(fs::path(RADLOT_SOURCE_DIR) / "doc" / "week.json");
    for (int n = 1; n <= 13; ++n) {
        const std::string id = "\"matchId\": " + std::to_string(1000 + n) + ",";
        const size_t at = week.find(id);
        EXPECT_NE(at, std::string::npos) << n;
        const char sign = result[static_cast<size_t>(n - 1)];
        const std::string score = sign == '1'   ? "\"2\", \"away\": \"1\""
                                  : sign == 'X' ? "\"1\", \"away\": \"1\""
                                                : "\"0\", \"away\": \"2\"";
        std::string match =
            "\"status\": \"Slut\", \"sportEventStatus\": \"Ended\", \"result\": "
            "[{\"sportEventResultType\": \"Current\", \"home\": " +
            score + "}],";
        if (n == special) match = "\"status\": \"" + status + "\",";
        week.insert(at + id.size(), match);
        if (n == special) {
            const std::string plain = "\"cancelled\": false";
            const size_t cancelled = week.find(plain, week.find("\"eventNumber\": " + std::to_string(n) + ","));
            week.replace(cancelled, plain.size(), fields);
        }
    }
    return week;
}

// Reads "  13     1          34.45  202744.83" as its four numbers.
bool LevelLine(const std::string& out, int right, long& rows, double& winners, double& payout) {
    const size_t at = out.find("\n" + std::string(right < 10 ? 4 : 3, ' ') + std::to_string(right) + " ");
    return at != std::string::npos &&
           std::sscanf(out.c_str() + at + 1, "%*d %ld %lf %lf", &rows, &winners, &payout) == 3;
}

// The result row from the file's events: the week's own result, one with a
// sign drawn by lot; the correction as `correct RESULT` gives it, and the
// 13-right level as the pool over the public's and the own winners.
TEST_F(CommandLine, CorrectWeekTakesTheResultFromTheDrawFile) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
    struct Case {
        const char* what;
        std::string text;
        const char* result;
        const char* byLot;
    } cases[] = {
        {"every match over", AfterTheRound("1X21X1121X2X1"), "1X21X1121X2X1", nullptr},
        {"match 5 drawn by lot as X", AfterTheRound("1X21X1121X2X1", 5, "\"cancelled\": true, \"outcome\": \"X\""),
         "1X21X1121X2X1", "5: X"},
        {"match 5 drawn by lot as 2",
         AfterTheRound("1X21X1121X2X1", 5, "\"cancelled\": true, \"outcome\": \"2\"", "Inst\u00e4lld"), "1X2121121X2X1",
         "5: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(dir_ / "result.json", c.text);
        const auto before = Folder();
        const Outcome o = Run({"correct", "--week", "result.json"});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(Folder(), before);
        const std::string result = c.result;
        EXPECT_EQ(o.out.rfind("Result " + result + " from result.json (Stryktipset draw 4876)\n", 0), 0u) << o.out;
        EXPECT_EQ(o.out.find("drawn by lot: ") != std::string::npos, c.byLot != nullptr) << o.out;
        if (c.byLot != nullptr) {
            EXPECT_NE(o.out.find(std::string("drawn by lot: ") + c.byLot + "\n"), std::string::npos);
        }
        const Outcome plain = Run({"correct", result.c_str()});
        EXPECT_NE(o.out.find(plain.out), std::string::npos) << plain.out;
        // 13 right: the public's expected winners N x the product of the
        // shares of the result's signs; the pool 65 % x 40 % of the net sale
        // over them and the own rows with 13 right.
        double winners = ROWS_PLAYED;
        for (int m = 0; m < 13; ++m) {
            const int k = result[static_cast<size_t>(m)] == '1' ? 0 : result[static_cast<size_t>(m)] == 'X' ? 1 : 2;
            const int sum = PUBLIC[m][0] + PUBLIC[m][1] + PUBLIC[m][2];
            winners *= static_cast<double>(PUBLIC[m][k]) / sum;
        }
        const long own = result == ROWS[0] ? 1 : 0;
        long rows = -1;
        double shownWinners = 0;
        double payout = 0;
        ASSERT_TRUE(LevelLine(o.out, 13, rows, shownWinners, payout)) << o.out;
        EXPECT_EQ(rows, own);
        EXPECT_NEAR(shownWinners, winners, 0.006);
        const double expected = 0.65 * ROWS_PLAYED * 0.40 / (winners + 1);
        EXPECT_NEAR(payout, expected, 0.006 + expected * 1e-9);
        double total = 0;
        for (int right = 13; right >= 10; --right) {
            ASSERT_TRUE(LevelLine(o.out, right, rows, shownWinners, payout)) << right;
            total += static_cast<double>(rows) * payout;
        }
        double winnings = -1;
        const size_t at = o.out.find("Estimated winnings: ");
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(std::sscanf(o.out.c_str() + at, "Estimated winnings: %lf kr on 3 rows costing 3.00 kr", &winnings),
                  1);
        EXPECT_NEAR(winnings, total, 0.05);
        if (own == 1) {
            EXPECT_GT(winnings, 100000.0);
        }
        // The rows of an upload file: the same.
        EXPECT_EQ(Run({"export", "-o", "rows.txt"}).status, 0);
        // An upload file may be anyone's rows: the season records nothing of them.
        const std::string fromUpload = Run({"correct", "--week", "result.json", "rows.txt"}).out;
        EXPECT_EQ(fromUpload, o.out.substr(0, o.out.find("Season: ")));
        fs::remove(dir_ / "rows.txt");
    }
}

// A match without a final result, or cancelled with no sign drawn by lot:
// each is named, status 1, and nothing is corrected.
TEST_F(CommandLine, CorrectWeekRefusesAResultThatIsNotKnown) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> named;
    } cases[] = {
        {"a match under way",
         AfterTheRound("1X21X1121X2X1", 7, "\"cancelled\": false", "P\u00e5g\u00e5r"),
         {"result.json: event 7 (Coventry - Sunderland) has no final result (P\u00e5g\u00e5r); no result"}},
        {"not started",
         AfterTheRound("1X21X1121X2X1", 13, "\"cancelled\": false, \"outcomeScore\": \"\"", "Inte startat"),
         {"event 13 (Preston - Derby) has no final result (Inte startat)"}},
        {"the week before the round",
         ReadAll(fs::path(RADLOT_SOURCE_DIR) / "doc" / "week.json"),
         {"event 1 (Arsenal - Chelsea) has no final result", "event 13 (Preston - Derby) has no final result"}},
        {"cancelled without a sign",
         AfterTheRound("1X21X1121X2X1", 5, "\"cancelled\": true"),
         {"event 5 (Newcastle - Aston Villa) is cancelled and the file states no sign drawn by lot"}},
        {"no net sale",
         [] {
             std::string text = AfterTheRound("1X21X1121X2X1");
             return text.replace(text.find("\"currentNetSale\""), 16, "\"netSale\"");
         }(),
         {"result.json: no currentNetSale"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(dir_ / "result.json", c.text);
        const auto before = Folder();
        const Outcome o = Run({"correct", "--week", "result.json"});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        for (const std::string& named : c.named) EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
        EXPECT_EQ(Folder(), before);
    }
    EXPECT_EQ(Run({"correct", "--week", "result.json", "1X21X1121X2X1", "rows.txt"}).status, 2);
    EXPECT_EQ(Run({"correct"}).status, 2);
}

// The week's game goes with its odds: the export names it while play1.pl1
// holds the odds the week set, and Stryktipset with a word once they change.
TEST_F(CommandLine, TheExportNamesTheGameOfTheWeekWhoseOddsItHolds) {
    std::string week = ReadAll(fs::path(RADLOT_SOURCE_DIR) / "doc" / "week.json");
    week.replace(week.find("\"Stryktipset\""), 13, "\"Europatipset\"");
    WriteAll(dir_ / "week.json", week);
    Outcome o = Run({"week", "week.json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("play1.pl1: Europatipset draw 4876 from week.json", 0), 0u) << o.out;
    ASSERT_EQ(Run({"draw", "--rows", "3"}).status, 0);
    o = Run({"export"});
    EXPECT_EQ(o.out.rfind("Europatipset\nE,", 0), 0u) << o.out;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(Run({"export", "--game", "stryktipset"}).out.rfind("Stryktipset\n", 0), 0u);
    // The stored layout is the one it always was: a settings block and the rows.
    EXPECT_EQ(ReadAll(dir_ / "play1.pl1").size(), 172u + 26u * 3u);
    // Other odds: the week no longer speaks for them.
    WriteAll(dir_ / "week.csv", Repeat("45;30;25", 13));
    ASSERT_EQ(Run({"odds", "week.csv"}).status, 0);
    o = Run({"export"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.rfind("Stryktipset\nE,", 0), 0u) << o.out;
    EXPECT_NE(o.err.find("play1.week: its odds are not those in play1.pl1 (another week's, or changed since); the "
                         "game is Stryktipset"),
              std::string::npos)
        << o.err;
    // A file that is not the week's: a word, and the export goes on.
    WriteAll(dir_ / "play1.week", "something else\n");
    o = Run({"export"});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.err.find("play1.week: not a week's game"), std::string::npos) << o.err;
}

}  // namespace

// ---- the result with the operator's payouts ----

// The real draw 4969 and its result (XX21XX211221X; 13 right paid
// 764,705 kr to 17 rows, 12 right 6,227 kr to 491, 11 right 383 kr to
// 6,372, 10 right 98 kr to 51,783).
const char* const REAL_RESULT = "XX21XX211221X";

std::string Operator(const char* name) {
    return ReadAll(fs::path(RADLOT_SOURCE_DIR) / "tests" / "data" / "operator" / name);
}

// Upload rows with 13, 12, 12, 11, 10 and 9 right on the real result: the
// first `wrong` signs of the result turned to another sign.
std::string RowsAtEachLevel() {
    std::string text = "Stryktipset\n";
    for (const int wrong : {0, 1, 1, 2, 3, 4}) {
        text += "E";
        for (int m = 0; m < 13; ++m) {
            const char sign = REAL_RESULT[m];
            text += ',';
            text += m < wrong ? (sign == '1' ? 'X' : '1') : sign;
        }
        text += "\n";
    }
    return text;
}

// The real pair settles to the krona: 764,705 + 2 x 6,227 + 383 + 98 =
// 777,640 kr on six rows costing 6 kr, from the result file alone, with the
// saved draw file beside it (the estimate beside each level), and as JSON.
TEST_F(CommandLine, TheRealResultSettlesTheRowsToTheKrona) {
    WriteAll(dir_ / "stryktipset-4969-result.json", Operator("stryktipset-4969-result.json"));
    WriteAll(dir_ / "rows.txt", RowsAtEachLevel());
    const auto before = Folder();
    const char* const levels[] = {
        "   13     1       17      764705.00     764705.00", "   12     2      491        6227.00      12454.00",
        "   11     1     6372         383.00        383.00", "   10     1    51783          98.00         98.00"};
    Outcome o = Run({"correct", "--week", "stryktipset-4969-result.json", "rows.txt"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, std::string("Result XX21XX211221X from stryktipset-4969-result.json (Stryktipset draw 4969)\n"
                                 "13 rätt: 1\n12 rätt: 2\n11 rätt: 1\n10 rätt: 1\n"
                                 "Right  Rows  Winners Payout per row      Winnings\n") +
                         levels[0] + "\n" + levels[1] + "\n" + levels[2] + "\n" + levels[3] +
                         "\nA row costs 1.00: no draw file gives the price of a row\n"
                         "Winnings: 777640.00 kr on 6 rows costing 6.00 kr (the operator's payouts)\n");
    // The same from standard input.
    const std::string resultText = Operator("stryktipset-4969-result.json");
    const Outcome piped = Run({"correct", "--week", "-", "rows.txt"}, &resultText);
    EXPECT_EQ(piped.status, 0);
    EXPECT_NE(piped.out.find("Winnings: 777640.00 kr on 6 rows"), std::string::npos) << piped.out;

    // The week's draw file saved beside it: the estimate beside each level,
    // found by the name, or named with --result.
    WriteAll(dir_ / "stryktipset-4969.json", Operator("stryktipset-4969.json"));
    const auto withDraw = Folder();
    o = Run({"correct", "--week", "stryktipset-4969-result.json", "rows.txt"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Estimated from stryktipset-4969.json beside the operator's payouts\n"), std::string::npos)
        << o.out;
    for (const char* level : levels) EXPECT_NE(o.out.find(std::string("\n") + level + " "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Winnings: 777640.00 kr on 6 rows costing 6.00 kr (the operator's payouts)\n"),
              std::string::npos);
    EXPECT_EQ(o.out.find("A row costs 1.00"), std::string::npos);
    EXPECT_EQ(
        Run({"correct", "--week", "stryktipset-4969.json", "--result", "stryktipset-4969-result.json", "rows.txt"}).out,
        o.out);

    // As one object for scripts: the operator's figures, exact.
    o = Run({"correct", "--json", "--week", "stryktipset-4969.json", "--result", "stryktipset-4969-result.json",
             "rows.txt"});
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json expected = {{"game", "Stryktipset"},
                                     {"draw", 4969},
                                     {"result", "XX21XX211221X"},
                                     {"actual", true},
                                     {"rows", 6},
                                     {"cost", 6},
                                     {"levels",
                                      {{{"right", 13}, {"rows", 1}, {"winners", 17}, {"payoutPerRow", 764705}},
                                       {{"right", 12}, {"rows", 2}, {"winners", 491}, {"payoutPerRow", 6227}},
                                       {{"right", 11}, {"rows", 1}, {"winners", 6372}, {"payoutPerRow", 383}},
                                       {{"right", 10}, {"rows", 1}, {"winners", 51783}, {"payoutPerRow", 98}}}},
                                     {"winnings", 777640}};
    EXPECT_EQ(nlohmann::json::parse(o.out), expected) << o.out;
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1);

    // The draw file alone: the model's estimate, in the same shape; the
    // winnings the sum of the rows' estimated payouts.
    o = Run({"correct", "--week", "stryktipset-4969.json", "rows.txt", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json estimate = nlohmann::json::parse(o.out);
    EXPECT_EQ(estimate["actual"], false);
    EXPECT_EQ(estimate["result"], REAL_RESULT);
    EXPECT_EQ(estimate["draw"], 4969);
    EXPECT_EQ(estimate["cost"], 6);
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
        const nlohmann::json& level = estimate["levels"][static_cast<size_t>(k)];
        EXPECT_EQ(level["right"], 13 - k);
        EXPECT_EQ(level["rows"], expected["levels"][static_cast<size_t>(k)]["rows"]);
        EXPECT_TRUE(level["winners"].is_number_float());
        sum += level["rows"].get<double>() * level["payoutPerRow"].get<double>();
    }
    EXPECT_NEAR(estimate["winnings"].get<double>(), sum, 0.006);
    EXPECT_EQ(Folder(), withDraw);

    // A file beside the result of another draw gives no estimate, and a note.
    nlohmann::json other = nlohmann::json::parse(Operator("stryktipset-4969.json"));
    other["draw"]["drawNumber"] = 4968;
    WriteAll(dir_ / "stryktipset-4969.json", other.dump());
    o = Run({"correct", "--week", "stryktipset-4969-result.json", "rows.txt"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(
        o.err,
        "radlot: stryktipset-4969.json: Stryktipset draw 4968, not the result's draw; the estimate is left out\n");
    EXPECT_EQ(o.out.find("Est"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Winnings: 777640.00 kr on 6 rows costing 6.00 kr"), std::string::npos) << o.out;
    fs::remove(dir_ / "stryktipset-4969.json");
    EXPECT_EQ(Folder(), before);
}

// A result that cannot be settled is named, status 1, nothing written; the
// options that do not go together are usage errors.
TEST_F(CommandLine, AResultThatCannotBeSettledIsNamed) {
    WriteAll(dir_ / "play1.pl1", RowFile(ROWS));
    const nlohmann::json real = nlohmann::json::parse(Operator("stryktipset-4969-result.json"));
    const nlohmann::json draw = nlohmann::json::parse(Operator("stryktipset-4969.json"));
    const auto changed = [&real](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json r = real;
        change(r);
        return r.dump();
    };
    // Match 1 (0-0) with a second full-time score, 3-0.
    nlohmann::json twoScores = draw;
    twoScores["draw"]["drawEvents"][0]["match"]["result"] = {
        {{"sportEventResultType", "Fulltime"}, {"home", "0"}, {"away", "0"}},
        {{"sportEventResultType", "Fulltime"}, {"home", "3"}, {"away", "0"}}};
    nlohmann::json otherDraw = draw;
    otherDraw["draw"]["drawNumber"] = 4968;
    struct Case {
        const char* what;
        std::string result;  // result.json
        std::string week;    // week.json, when given
        std::vector<std::string> args;
        int status;
        const char* named;
    } cases[] = {
        {"not final",
         changed([](nlohmann::json& r) { r["result"]["events"][6].erase("outcome"); }),
         "",
         {"correct", "--week", "result.json"},
         1,
         "radlot: result.json: the result is not final: event 7 (Burnley - Bristol C) has no outcome; nothing "
         "settled\n"},
        {"no payouts yet",
         changed([](nlohmann::json& r) { r["result"]["distribution"] = nlohmann::json::array(); }),
         "",
         {"correct", "--week", "result.json"},
         1,
         "the result is not final: no distribution of the winnings"},
        {"cancelled without a sign",
         changed([](nlohmann::json& r) {
             r["result"]["events"][4]["cancelled"] = true;
             r["result"]["events"][4]["outcome"] = nullptr;
         }),
         "",
         {"correct", "--week", "result.json"},
         1,
         "result.json: event 5 ("},
        {"a bad amount",
         changed([](nlohmann::json& r) { r["result"]["distribution"][0]["amount"] = "764705,001"; }),
         "",
         {"correct", "--week", "result.json"},
         1,
         "distribution \"13 rätt\": amount \"764705,001\" is not an amount in kronor"},
        {"the draw cancelled",
         changed([](nlohmann::json& r) { r["result"]["cancelled"] = true; }),
         "",
         {"correct", "--week", "result.json"},
         1,
         "result.json: the draw is cancelled"},
        {"a draw file given as the result",
         real.dump(),
         draw.dump(),
         {"correct", "--week", "week.json", "--result", "week.json"},
         1,
         "week.json: a draw file, not a result"},
        {"the result given as the draw",
         real.dump(),
         draw.dump(),
         {"correct", "--week", "result.json", "--result", "result.json"},
         1,
         "result.json: a result file; with --result RESULT, --week takes the week's draw file"},
        {"another draw's file",
         real.dump(),
         otherDraw.dump(),
         {"correct", "--week", "week.json", "--result", "result.json"},
         1,
         "week.json is Stryktipset draw 4968, result.json Stryktipset draw 4969; nothing settled"},
        {"two full-time scores that disagree",
         real.dump(),
         twoScores.dump(),
         {"correct", "--week", "week.json"},
         1,
         "week.json: event 1 (Hull - Aston V) has no final result (two full-time scores that disagree, 0-0 and "
         "3-0)"},
        {"--result alone", real.dump(), "", {"correct", "--result", "result.json"}, 2, "goes with --week DRAW"},
        {"--json without a week", real.dump(), "", {"correct", REAL_RESULT, "--json"}, 2, "--json goes with"},
        {"--jackpot without a week", real.dump(), "", {"correct", REAL_RESULT, "--jackpot", "5"}, 2, "--jackpot go"},
        {"a jackpot that is no amount",
         real.dump(),
         draw.dump(),
         {"correct", "--week", "week.json", "--jackpot", "-5"},
         2,
         "--jackpot takes the kronor added to the 13-right pool, 0 or more, not '-5'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(dir_ / "result.json", c.result);
        if (!c.week.empty()) WriteAll(dir_ / "week.json", c.week);
        const auto before = Folder();
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
        EXPECT_EQ(Folder(), before);
        fs::remove(dir_ / "week.json");
    }
}

// --jackpot adds its kronor to the 13-right pool of the model and to nothing
// else: in correct's estimate, in worth's expected payout, and draw
// --min-return takes it.
TEST_F(CommandLine, AJackpotAddsToThe13RightPoolOnly) {
    WriteAll(dir_ / "week.json", Operator("stryktipset-4969.json"));
    WriteAll(dir_ / "rows.txt", RowsAtEachLevel());
    // What 13 right really paid: 17 rows shared 13,000,000 kr, the pool of
    // 65 % x 40 % of the net sale and 4,846,064 kr beside it.
    const double pool = 0.65 * 0.40 * 31361292.0;
    const double jackpot = 4846064;
    const auto json = [this](const std::vector<std::string>& args) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        return nlohmann::json::parse(o.out);
    };
    const nlohmann::json plain = json({"correct", "--week", "week.json", "rows.txt", "--json"});
    const nlohmann::json with = json({"correct", "--week", "week.json", "rows.txt", "--json", "--jackpot", "4846064"});
    const double ratio = (pool + jackpot) / pool;
    const double at13 = plain["levels"][0]["payoutPerRow"].get<double>();
    EXPECT_NEAR(with["levels"][0]["payoutPerRow"].get<double>(), at13 * ratio, at13 * ratio * 1e-9);
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(with["levels"][static_cast<size_t>(k)], plain["levels"][static_cast<size_t>(k)]) << k;
    EXPECT_NEAR(with["winnings"].get<double>() - plain["winnings"].get<double>(), at13 * (ratio - 1), 0.01);

    const nlohmann::json worth = json({"worth", "--week", "week.json", "rows.txt", "--json"});
    const nlohmann::json worthWith =
        json({"worth", "--week", "week.json", "rows.txt", "--json", "--jackpot", "4846064,00"});
    const double expected13 = worth["levels"][0]["expectedPayout"].get<double>();
    EXPECT_NEAR(worthWith["levels"][0]["expectedPayout"].get<double>(), expected13 * ratio, expected13 * 1e-9);
    EXPECT_EQ(worthWith["levels"][1], worth["levels"][1]);
    const Outcome head = Run({"worth", "--week", "week.json", "rows.txt", "--jackpot", "4846064"});
    EXPECT_NE(head.out.find("\nJackpot 4846064.00 kr added to the 13-right pool\n"), std::string::npos) << head.out;

    // draw --min-return: a least return only the jackpot makes reachable.
    EXPECT_EQ(Run({"week", "week.json"}).status, 0);
    EXPECT_EQ(Run({"draw", "--rows", "2", "--jackpot", "100"}).status, 2);
    const Outcome drawn =
        Run({"draw", "--rows", "10", "--week", "week.json", "--min-return", "0", "--jackpot", "1000000"});
    EXPECT_EQ(drawn.status, 0) << drawn.err;
}
