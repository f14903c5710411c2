// The season on the command line: the built program run in a folder of its
// own, a season of weeks exported, settled and shown, against figures worked
// out by hand here; the season folder or its files in a state radlot does not
// take (not a folder, a link, a pipe, another user's file, a damaged line);
// two commands settling at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "tests/rowfilebytes.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A row file laid out by hand: rows as 13 characters '1', 'X', '2', every
// match at the odds 500, 300, 200.
std::string RowFile(const std::vector<std::string>& rows) {
    HandRowFile settings;
    settings.odds.fill({500, 300, 200});
    return RowFileBytes(settings, rows);
}

// The real draw 4969 (result XX21XX211221X), or a week made of it with
// another draw number and closing day.
std::string Draw(int number, const char* closes) {
    nlohmann::json draw =
        nlohmann::json::parse(ReadAll(fs::path(RADLOT_SOURCE_DIR) / "tests/data/operator/stryktipset-4969.json"));
    if (number != 4969) {
        draw["draw"]["drawNumber"] = number;
        draw["draw"]["regCloseTime"] = std::string(closes) + "T15:59:00+02:00";
    }
    return draw.dump();
}

class SeasonCommands : public ::testing::Test {
public:
    void SetUp() override {
        char work[] = "/tmp/radlot-season-XXXXXX";
        ASSERT_NE(mkdtemp(work), nullptr);
        dir_ = work;
        for (const auto& [number, closes] :
             {std::pair{4969, "2026-09-05"}, {4970, "2026-09-12"}, {4971, "2026-09-19"}, {4972, "2026-09-26"}})
            WriteAll(dir_ / ("d" + std::to_string(number) + ".json"), Draw(number, closes));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        for (int run = 0; run < runs_; ++run) {
            fs::remove(Log(run, "out"), ignored);
            fs::remove(Log(run, "err"), ignored);
        }
    }

    // Starts the built radlot in the test's folder; Wait gives its outcome.
    pid_t Start(const std::vector<std::string>& args) {
        const std::string binary = std::string(RADLOT_BINARY_DIR) + "/radlot";
        const int run = runs_++;
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(127);
            const int i = open("/dev/null", O_RDONLY);
            const int o = open(Log(run, "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(Log(run, "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (i < 0 || o < 0 || e < 0) _exit(127);
            dup2(i, 0);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>(binary.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        pids_.push_back({pid, run});
        return pid;
    }
    Outcome Wait(pid_t pid) {
        int run = -1;
        for (const auto& [p, r] : pids_)
            if (p == pid) run = r;
        Outcome outcome;
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        outcome.out = ReadAll(Log(run, "out"));
        outcome.err = ReadAll(Log(run, "err"));
        return outcome;
    }
    Outcome Run(const std::vector<std::string>& args) { return Wait(Start(args)); }

    // The week of a draw file played with these rows: the rows in play1.pl1,
    // the week read over them, the rows exported.
    void Play(int draw, const std::vector<std::string>& rows) {
        WriteAll(dir_ / "play1.pl1", RowFile(rows));
        ASSERT_EQ(Run({"week", "d" + std::to_string(draw) + ".json"}).status, 0);
        const Outcome o = Run({"export", "-o", "export.txt"});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(ReadAll(dir_ / "season" / ("stryktipset-" + std::to_string(draw) + ".txt")),
                  ReadAll(dir_ / "export.txt"));
    }

    fs::path Log(int run, const char* what) const {
        return fs::temp_directory_path() / (dir_.filename().string() + "-" + std::to_string(run) + what);
    }

protected:
    fs::path dir_;
    int runs_ = 0;
    std::vector<std::pair<pid_t, int>> pids_;
};

// The estimated winnings as correct prints them, in öre.
long long Winnings(const std::string& out) {
    std::smatch m;
    const std::regex pattern("Estimated winnings: ([0-9]+)\\.([0-9][0-9]) kr");
    if (!std::regex_search(out, m, pattern)) return -1;
    return std::stoll(m[1]) * 100 + std::stoll(m[2]);
}

// Draw 4969's result is XX21XX211221X; the made-up weeks have the same one.
const std::vector<std::string> WEEK_4969 = {"XX21XX211221X", "1X21XX211221X", "1121XX211221X", "1111XX211221X",
                                            "1111111111111"};                   // 13, 12, 11, 10 and 4 right
const std::vector<std::string> WEEK_4970 = {"1111111111111", "2222222222222"};  // 4 and 4 right
const std::vector<std::string> WEEK_4971 = {"X111111111111", "2111111111111"};  // 5 and 4 right

TEST_F(SeasonCommands, AWeekPlayedIsKeptSettledFromItsCopyAndShownWithTheSeason) {
    Play(4969, WEEK_4969);
    Play(4970, WEEK_4970);
    // play1.pl1 holds week 4970's two rows now; week 4969 is settled from its copy.
    Outcome o = Run({"correct", "--week", "d4969.json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("The rows of season/stryktipset-4969.txt, kept by the export\n13 rätt: 1\n12 rätt: 1\n"
                         "11 rätt: 1\n10 rätt: 1\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("Season: Stryktipset 4969 recorded in season/season.tsv (estimated payouts)\n"),
              std::string::npos);
    const long long won = Winnings(o.out);
    ASSERT_GT(won, 0);
    Play(4971, WEEK_4971);
    ASSERT_EQ(Run({"correct", "--week", "d4970.json"}).status, 0);
    ASSERT_EQ(Run({"correct", "--week", "d4971.json"}).status, 0);
    // Settled again, the week is recorded again, not twice.
    o = Run({"correct", "--week", "d4971.json"});
    EXPECT_NE(o.out.find("Season: Stryktipset 4971 recorded again in season/season.tsv"), std::string::npos);
    Play(4972, WEEK_4971);  // played, not yet settled

    const std::string record = ReadAll(dir_ / "season/season.tsv");
    char line[200];
    std::snprintf(line, sizeof line, "stryktipset\t4969\t2026-09-05\t5\t5.00\t13\t1\t1\t1\t1\t%lld.%02lld\testimate\n",
                  won / 100, won % 100);
    EXPECT_EQ(record, std::string("game\tdraw\tcloses\trows\tcost\tbest\t13\t12\t11\t10\twinnings\tpayouts\n") + line +
                          "stryktipset\t4970\t2026-09-12\t2\t2.00\t4\t0\t0\t0\t0\t0.00\testimate\n"
                          "stryktipset\t4971\t2026-09-19\t2\t2.00\t5\t0\t0\t0\t0\t0.00\testimate\n");

    // Worked by hand: 9 kr for the 3 weeks settled of 4 played; the
    // winnings all week 4969's.
    o = Run({"season", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json json = nlohmann::json::parse(o.out);
    ASSERT_EQ(json["weeks"].size(), 3U);
    EXPECT_EQ(json["weeks"][0]["levels"], nlohmann::json::parse(R"({"13": 1, "12": 1, "11": 1, "10": 1})"));
    EXPECT_EQ(json["weeks"][0]["best"], 13);
    EXPECT_EQ(json["weeks"][0]["closes"], "2026-09-05");
    EXPECT_EQ(json["weeks"][1]["rows"], 2);
    EXPECT_EQ(json["weeks"][2]["actual"], false);
    EXPECT_EQ(json["totals"]["weeks"], 4);
    EXPECT_EQ(json["totals"]["settled"], 3);
    EXPECT_EQ(json["totals"]["cost"], 9);
    EXPECT_DOUBLE_EQ(json["totals"]["winnings"].get<double>(), static_cast<double>(won) / 100);
    EXPECT_DOUBLE_EQ(json["totals"]["returnRate"].get<double>(), static_cast<double>(won) / 900);

    o = Run({"season"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("\nStryktipset 4970  2026-09-12     2      2    4   0   0   0   0       ~0"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("Weeks played 4, settled 3, not yet settled 1\n"), std::string::npos);
    EXPECT_NE(o.out.find("Played, not yet settled: Stryktipset 4972\n"), std::string::npos);
    EXPECT_NE(o.out.find("Best week Stryktipset 4969 (2026-09-05)"), std::string::npos);
    EXPECT_NE(o.out.find("Running balance, kronor\n"), std::string::npos);
    EXPECT_NE(o.out.find("       0 ┼"), std::string::npos);
}

TEST_F(SeasonCommands, WithoutACopyOnlyTheRowsOfTheWeekAreRecorded) {
    // play1.pl1 holds week 4970 and nothing was exported: settling week 4969
    // counts play1.pl1's rows but records nothing of them.
    WriteAll(dir_ / "play1.pl1", RowFile(WEEK_4970));
    ASSERT_EQ(Run({"week", "d4970.json"}).status, 0);
    Outcome o = Run({"correct", "--week", "d4969.json"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err,
              "radlot: the week is not recorded in the season: play1.pl1 holds another week's rows and no copy was "
              "kept for this one (radlot export keeps one)\n");
    EXPECT_FALSE(fs::exists(dir_ / "season"));
    // Its own week is recorded; an upload file, which may be anyone's rows,
    // is corrected and recorded nowhere.
    EXPECT_EQ(Run({"correct", "--week", "d4970.json"}).status, 0);
    WriteAll(dir_ / "rows.txt", "Stryktipset\nE,X,X,2,1,X,X,2,1,1,2,2,1,X\n");
    o = Run({"correct", "--week", "d4969.json", "rows.txt"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out.find("Season: "), std::string::npos) << o.out;
    const nlohmann::json json = nlohmann::json::parse(Run({"season", "--json"}).out);
    ASSERT_EQ(json["weeks"].size(), 1U);
    EXPECT_EQ(json["weeks"][0]["draw"], 4970);
    // Nothing at all: the season says how it starts.
    fs::remove_all(dir_ / "season");
    o = Run({"season"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.substr(0, 31), "No week in the season yet: radl");
    EXPECT_EQ(Run({"season", "--json"}).out,
              "{\"weeks\":[],\"totals\":{\"weeks\":0,\"settled\":0,\"cost\":0,\"winnings\":0,\"returnRate\":null}}\n");
}

TEST_F(SeasonCommands, ASeasonFolderOrFileRadlotDoesNotTakeIsNamedAndLeftAsItIs) {
    const std::string copy = "season/stryktipset-4969.txt";
    const std::string notKept = "; the week's rows are not kept for the season\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string exportNote;
        std::string correctError;
    };
    const std::vector<Case> cases = {
        {"the season is a file", [](const fs::path& d) { WriteAll(d / "season", "mine\n"); },
         "radlot: season: is not a folder" + notKept, ""},
        {"the copy is a link",
         [](const fs::path& d) {
             fs::create_directory(d / "season");
             WriteAll(d / "elsewhere.txt", "mine\n");
             fs::create_symlink("../elsewhere.txt", d / "season/stryktipset-4969.txt");
         },
         "radlot: " + copy + ": is a symbolic link, not a file radlot wrote, left as it is" + notKept,
         "radlot: " + copy +
             ": is a symbolic link, not a file radlot wrote; nothing corrected (an UPLOAD names the "
             "rows to correct)\n"},
        {"the copy is a pipe",
         [](const fs::path& d) {
             fs::create_directory(d / "season");
             ASSERT_EQ(mkfifo((d / "season/stryktipset-4969.txt").c_str(), 0644), 0);
         },
         "radlot: " + copy + ": is not a plain file, left as it is" + notKept,
         "radlot: " + copy + ": is not a plain file; nothing corrected (an UPLOAD names the rows to correct)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename() == "season" || entry.path().filename() == "elsewhere.txt")
                fs::remove_all(entry.path());
        c.make(dir_);
        WriteAll(dir_ / "play1.pl1", RowFile(WEEK_4969));
        ASSERT_EQ(Run({"week", "d4969.json"}).status, 0);
        const Outcome exported = Run({"export", "-o", "export.txt"});
        EXPECT_EQ(exported.status, 0);
        EXPECT_EQ(exported.err, c.exportNote);
        EXPECT_EQ(ReadAll(dir_ / "export.txt").substr(0, 12), "Stryktipset\n");
        const Outcome corrected = Run({"correct", "--week", "d4969.json"});
        EXPECT_EQ(corrected.status, 1);
        if (!c.correctError.empty()) {
            EXPECT_EQ(corrected.err, c.correctError);
            EXPECT_EQ(corrected.out, "");
        } else {
            EXPECT_EQ(corrected.err,
                      "radlot: season: is not a folder; Stryktipset 4969 is not recorded in the season\n");
            EXPECT_EQ(Run({"season"}).err, "radlot: season: is not a folder; no season shown\n");
            EXPECT_EQ(ReadAll(dir_ / "season"), "mine\n");
        }
        if (fs::exists(dir_ / "elsewhere.txt")) {
            EXPECT_EQ(ReadAll(dir_ / "elsewhere.txt"), "mine\n");
        }
    }

    // The record as a link, or another user's file: the week is said not to
    // be recorded and the file stays as it was.
    fs::remove_all(dir_ / "season");
    fs::create_directory(dir_ / "season");
    WriteAll(dir_ / "elsewhere.tsv", "mine\n");
    fs::create_symlink("../elsewhere.tsv", dir_ / "season/season.tsv");
    Outcome o = Run({"correct", "--week", "d4969.json"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("13 rätt: 1\n"), std::string::npos);
    EXPECT_EQ(o.err,
              "radlot: season/season.tsv: is a symbolic link, not a file radlot wrote, left as it is; Stryktipset 4969 "
              "is not recorded in the season\n");
    EXPECT_EQ(ReadAll(dir_ / "elsewhere.tsv"), "mine\n");
    EXPECT_EQ(Run({"season"}).status, 1);
    if (geteuid() == 0) {
        fs::remove(dir_ / "season/season.tsv");
        WriteAll(dir_ / "season/season.tsv", "theirs\n");
        ASSERT_EQ(chown((dir_ / "season/season.tsv").c_str(), 65534, 65534), 0);
        o = Run({"correct", "--week", "d4969.json"});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err,
                  "radlot: season/season.tsv: belongs to another user, left as it is; Stryktipset 4969 is not recorded "
                  "in the season\n");
        EXPECT_EQ(ReadAll(dir_ / "season/season.tsv"), "theirs\n");
    }
}

TEST_F(SeasonCommands, ADamagedLineIsNamedAndKeptWhenTheRecordIsWrittenAgain) {
    fs::create_directory(dir_ / "season");
    const std::string damaged = "stryktipset\t4960\t2026-08-29\t64\tsixty-four\t9\t0\t0\t0\t0\t0.00\testimate";
    WriteAll(dir_ / "season/season.tsv",
             "game\tdraw\tcloses\trows\tcost\tbest\t13\t12\t11\t10\twinnings\tpayouts\n" + damaged +
                 "\nstryktipset\t4961\t2026-08-30\t1\t1.00\t9\t0\t0\t0\t0\t0.00\toperator\n");
    Play(4970, WEEK_4970);
    const Outcome o = Run({"correct", "--week", "d4970.json"});
    EXPECT_EQ(o.status, 0);
    const std::string note =
        "radlot: season/season.tsv: line 2 cannot be read (the cost is not an amount in kronor); kept as it is\n";
    EXPECT_EQ(o.err, note);
    const std::string record = ReadAll(dir_ / "season/season.tsv");
    EXPECT_NE(record.find("\n" + damaged + "\nstryktipset\t4961\t"), std::string::npos) << record;
    EXPECT_NE(record.find("\nstryktipset\t4970\t2026-09-12\t2\t"), std::string::npos) << record;
    const Outcome shown = Run({"season"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, note);
    EXPECT_NE(shown.out.find("Weeks played 2, settled 2,"), std::string::npos) << shown.out;
}

// Settling reads the record, changes it and puts it back holding the lock
// that play1.pl1's writers share: a command that finds it held waits, and
// two commands at once lose no week.
TEST_F(SeasonCommands, TwoCommandsSettlingAtOnceLoseNoWeek) {
    Play(4969, WEEK_4969);
    Play(4970, WEEK_4970);
    {
        files::WriteLock other((dir_ / "play1.pl1.lock").c_str(), 0);
        ASSERT_TRUE(other.Held());
        const pid_t waiting = Start({"correct", "--week", "d4969.json"});
        usleep(700 * 1000);
        EXPECT_FALSE(fs::exists(dir_ / "season/season.tsv"));
        other.Release();
        EXPECT_EQ(Wait(waiting).status, 0);
    }
    EXPECT_NE(ReadAll(dir_ / "season/season.tsv").find("\nstryktipset\t4969\t"), std::string::npos);
    for (int round = 0; round < 4; ++round) {
        fs::remove(dir_ / "season/season.tsv");
        const pid_t a = Start({"correct", "--week", "d4969.json"});
        const pid_t b = Start({"correct", "--week", "d4970.json"});
        EXPECT_EQ(Wait(a).status, 0);
        EXPECT_EQ(Wait(b).status, 0);
        const std::string record = ReadAll(dir_ / "season/season.tsv");
        EXPECT_NE(record.find("\nstryktipset\t4969\t"), std::string::npos) << record;
        EXPECT_NE(record.find("\nstryktipset\t4970\t"), std::string::npos) << record;
    }
}

}  // namespace
