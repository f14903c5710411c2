// `radlot week --fetch` and `radlot correct --fetch`, the built program run
// against the local server of the operator's draw data (tests/httpserver.h)
// in a folder of its own: the open draw chosen, the answer saved unchanged
// and read as `radlot week FILE` reads it, the result fetched for the week's
// draw, and every failure named in one line with nothing changed.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/httpserver.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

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

const std::string REAL_DRAW =
    ReadAll(fs::path(RADLOT_SOURCE_DIR) / "tests" / "data" / "operator" / "stryktipset-4969.json");
const std::string REAL_RESULT =
    ReadAll(fs::path(RADLOT_SOURCE_DIR) / "tests" / "data" / "operator" / "stryktipset-4969-result.json");
const std::string LIST = "draw/1/stryktipset/draws";

// The real draw made another: its number and state.
std::string DrawAs(int64_t number, const char* state) {
    Json draw = Json::parse(REAL_DRAW);
    draw["draw"]["drawNumber"] = number;
    draw["draw"]["drawState"] = state;
    return draw.dump(1);
}

// A list entry of the draws' answer.
Json Listed(int64_t number, const char* state, const char* closes) {
    return Json{{"drawNumber", number}, {"drawState", state}, {"regCloseTime", closes}, {"productName", "Stryktipset"}};
}

class Fetch : public ::testing::Test {
public:
    static void SetUpTestSuite() { TheServer.Start(); }
    static void TearDownTestSuite() { TheServer.Stop(); }
    void SetUp() override {
        ASSERT_TRUE(TheServer.Started());
        for (fs::path* dir : {&dir_, &other_, &logs_}) {
            char name[] = "/tmp/radlot-fetch-XXXXXX";
            ASSERT_NE(mkdtemp(name), nullptr);
            *dir = name;
        }
    }
    void TearDown() override {
        std::error_code ignored;
        for (const fs::path& dir : {dir_, other_, logs_}) fs::remove_all(dir, ignored);
    }

    // Runs the built radlot in `dir` with RADLOT_API set to `api` (none when
    // empty) and no proxy, standard output and error into files.
    Outcome Run(const std::vector<std::string>& args, const std::string& api, const fs::path& dir,
                const char* limitMs = nullptr) const {
        const std::string binary = std::string(RADLOT_BINARY_DIR) + "/radlot";
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
                unsetenv(proxy);
            if (!api.empty()) setenv("RADLOT_API", api.c_str(), 1);
            if (limitMs != nullptr) setenv("RADLOT_TEST_FETCH_MS", limitMs, 1);
            const int i = open("/dev/null", O_RDONLY);
            const int o = open((logs_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open((logs_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
        Outcome outcome;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        outcome.out = ReadAll(logs_ / "out");
        outcome.err = ReadAll(logs_ / "err");
        return outcome;
    }
    Outcome Run(const std::vector<std::string>& args, const std::string& api = TheServer.Base("ok")) const {
        return Run(args, api, dir_);
    }

    static std::map<std::string, std::string> Folder(const fs::path& dir) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (!entry.is_directory()) files[fs::relative(entry.path(), dir).string()] = ReadAll(entry.path());
        return files;
    }

protected:
    static testserver::Server TheServer;
    fs::path dir_;
    fs::path other_;
    fs::path logs_;
};
testserver::Server Fetch::TheServer;

// Of several open draws the one that closes first (the times compared as
// instants, whatever their offsets) is fetched, saved byte for byte as the
// server sent it, and read exactly as `radlot week FILE` reads that file.
TEST_F(Fetch, TheOpenDrawThatClosesFirstIsSavedUnchangedAndReadAsWeekReadsIt) {
    const Json list = {
        {"draws",
         {Listed(4972, "Open", "2026-09-19T15:59:00+02:00"), Listed(4969, "Finalized", "2026-09-05T15:59:00+02:00"),
          Listed(4971, "Open", "2026-09-12T15:59:00+02:00"),
          // 13:30 UTC, before 4971's 13:59 UTC
          Listed(4970, "Open", "2026-09-12T14:30:00+01:00")}}};
    TheServer.Put(LIST, list.dump());
    const std::string served = DrawAs(4970, "Open");
    TheServer.Put(LIST + "/4970", served);
    const Outcome fetched = Run({"week", "--fetch"});
    ASSERT_EQ(fetched.status, 0) << fetched.err;
    EXPECT_EQ(fetched.err, "");
    const std::string head = fetched.out.substr(0, fetched.out.find('\n') + 1);
    EXPECT_EQ(head,
              "stryktipset-4970.json: draw 4970 (Open), saved from " + TheServer.Base("ok") + "/" + LIST + "/4970\n");
    EXPECT_EQ(ReadAll(dir_ / "stryktipset-4970.json"), served);

    // The same file read by `radlot week` in another folder: the same files
    // and the same report.
    WriteAll(other_ / "stryktipset-4970.json", served);
    const Outcome read = Run({"week", "stryktipset-4970.json"}, "", other_);
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(fetched.out.substr(head.size()), read.out);
    EXPECT_EQ(Folder(dir_), Folder(other_));
    EXPECT_NE(ReadAll(dir_ / "play1.week").find("draw 4970\n"), std::string::npos);
    TheServer.Remove(LIST);
    TheServer.Remove(LIST + "/4970");
}

// --draw N takes that draw in any state (the real finalized one here), and
// correct --fetch then fetches the result of the draw play1.week names, or
// of the one given, and saves it unchanged before the correction reads it.
TEST_F(Fetch, AGivenDrawAndTheResultOfTheWeeksDraw) {
    TheServer.Put(LIST + "/4969", REAL_DRAW);
    TheServer.Put(LIST + "/4969/result", REAL_RESULT);
    const Outcome week = Run({"week", "--fetch", "--draw", "4969"});
    ASSERT_EQ(week.status, 0) << week.err;
    EXPECT_EQ(week.out.rfind("stryktipset-4969.json: draw 4969 (Finalized), saved from ", 0), 0u) << week.out;
    EXPECT_EQ(ReadAll(dir_ / "stryktipset-4969.json"), REAL_DRAW);

    const std::string url = TheServer.Base("ok") + "/" + LIST + "/4969/result";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"correct", "--fetch"},
          std::vector<std::string>{"correct", "--fetch", "--game", "Stryktipset", "--draw", "4969"}}) {
        fs::remove(dir_ / "stryktipset-4969-result.json");
        const Outcome o = Run(args);
        EXPECT_EQ(o.out.rfind("stryktipset-4969-result.json: the result of draw 4969, saved from " + url + "\n", 0), 0u)
            << o.out << o.err;
        EXPECT_EQ(ReadAll(dir_ / "stryktipset-4969-result.json"), REAL_RESULT);
        // What follows is `radlot correct --week stryktipset-4969-result.json`,
        // which records the week in the season again.
        const Outcome byHand = Run({"correct", "--week", "stryktipset-4969-result.json"});
        EXPECT_EQ(o.status, byHand.status);
        EXPECT_EQ(o.err, byHand.err);
        const auto settled = [](const std::string& out) { return out.substr(0, out.find("Season: ")); };
        EXPECT_EQ(settled(o.out.substr(o.out.find('\n') + 1)), settled(byHand.out));
        EXPECT_NE(byHand.out.find("Season: Stryktipset 4969 recorded again in season/season.tsv (the operator's "
                                  "payouts)\n"),
                  std::string::npos)
            << byHand.out;
    }
    // Without play1.week the draw must be given.
    fs::remove(dir_ / "play1.week");
    const auto before = Folder(dir_);
    const Outcome o = Run({"correct", "--fetch"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err,
              "radlot: play1.week: no such file in this folder (radlot week writes it); give the draw with "
              "--game G --draw N\n");
    EXPECT_EQ(Folder(dir_), before);
    TheServer.Remove(LIST + "/4969");
    TheServer.Remove(LIST + "/4969/result");
}

// Every way the fetch can fail: one line on standard error, status 1, and
// not a file of the folder touched (an older saved draw and play1.pl1 kept).
TEST_F(Fetch, EveryFailureIsOneLineAndChangesNothing) {
    const Json openList = {{"draws", {Listed(4970, "Open", "2026-09-12T15:59:00+02:00")}}};
    const Json closedList = {{"draws", {Listed(4969, "Finalized", "2026-09-05T15:59:00+02:00")}}};
    Json notFinal = Json::parse(REAL_RESULT);
    notFinal["result"]["distribution"].erase(3);
    Json eventOpen = Json::parse(REAL_RESULT);
    eventOpen["result"]["events"][6].erase("outcome");
    const std::string resultUrl = TheServer.Base("ok") + "/" + LIST + "/4969/result";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string api;
        std::string list;    // served as the draws' list, when not empty
        std::string draw;    // served as draw 4970, when not empty
        std::string result;  // served as draw 4969's result, when not empty
        std::string message;
    };
    const std::string listUrl = TheServer.Base("ok") + "/" + LIST;
    const std::string open = DrawAs(4970, "Open");
    const std::vector<std::string> week = {"week", "--fetch"};
    const std::vector<std::string> correct = {"correct", "--fetch"};
    const Case cases[] = {
        {"refused", week, TheServer.RefusedBase(), "", "", "",
         TheServer.RefusedBase() + "/" + LIST + ": no connection to the server (refused, or no network)"},
        {"no list: 404", week, TheServer.Base("ok"), "", "", "", listUrl + ": the server answered HTTP 404"},
        {"500", week, TheServer.Base("status500"), openList.dump(), open, "",
         TheServer.Base("status500") + "/" + LIST + ": the server answered HTTP 500"},
        {"garbage", week, TheServer.Base("garbage"), openList.dump(), open, "",
         TheServer.Base("garbage") + "/" + LIST + ": not the list of draws expected (not JSON)"},
        {"cut short", week, TheServer.Base("cut"), openList.dump(), open, "",
         TheServer.Base("cut") + "/" + LIST + ": the answer was cut short"},
        {"one byte a second", week, TheServer.Base("drip"), openList.dump(), open, "",
         TheServer.Base("drip") + "/" + LIST + ": not done within 1.5 s"},
        {"redirect loop", week, TheServer.Base("loop"), openList.dump(), open, "",
         TheServer.Base("loop") + "/" + LIST + ": more than 5 redirects"},
        {"over the limit", week, TheServer.Base("big"), openList.dump(), open, "",
         TheServer.Base("big") + "/" + LIST + ": the answer is larger than 10 MB"},
        {"no open draw", week, TheServer.Base("ok"), closedList.dump(), "", "",
         listUrl + ": no open draw (1 draw listed, none with drawState Open)"},
        {"the draw closed meanwhile", week, TheServer.Base("ok"), openList.dump(), DrawAs(4970, "Closed"), "",
         listUrl + "/4970: draw 4970 is Closed, not open"},
        {"another draw answered", week, TheServer.Base("ok"), openList.dump(), DrawAs(4971, "Open"), "",
         listUrl + "/4970: not the draw expected (draw 4971 instead of draw 4970)"},
        {"a draw radlot cannot read", week, TheServer.Base("ok"), openList.dump(),
         R"({"draw":{"drawNumber":4970,"drawState":"Open"}})", "", listUrl + "/4970: not a draw radlot can read ("},
        {"result: 404", correct, TheServer.Base("ok"), "", "", "", resultUrl + ": the server answered HTTP 404"},
        {"result: garbage", correct, TheServer.Base("garbage"), "", "", "",
         TheServer.Base("garbage") + "/" + LIST + "/4969/result: not the result expected (not JSON)"},
        {"result: payouts not out", correct, TheServer.Base("ok"), "", "", notFinal.dump(),
         resultUrl + ": the result of draw 4969 is not final (no winners and amount yet for 10 right)"},
        {"result: a match not over", correct, TheServer.Base("ok"), "", "", eventOpen.dump(),
         resultUrl + ": the result of draw 4969 is not final (no outcome yet for event 7)"},
    };
    // The week of draw 4969 as radlot week left it, and an older save of 4970.
    WriteAll(dir_ / "stryktipset-4969.json", REAL_DRAW);
    ASSERT_EQ(Run({"week", "stryktipset-4969.json"}, "", dir_).status, 0);
    WriteAll(dir_ / "stryktipset-4970.json", "an older save\n");
    WriteAll(dir_ / "stryktipset-4969-result.json", "an older save\n");
    const auto before = Folder(dir_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheServer.Remove(LIST);
        TheServer.Remove(LIST + "/4970");
        TheServer.Remove(LIST + "/4969/result");
        if (!c.list.empty()) TheServer.Put(LIST, c.list);
        if (!c.draw.empty()) TheServer.Put(LIST + "/4970", c.draw);
        if (!c.result.empty()) TheServer.Put(LIST + "/4969/result", c.result);
        const Outcome o = Run(c.args, c.api, dir_, "1500");
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind("radlot: " + c.message, 0), 0u) << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
        EXPECT_NE(o.err.find("; nothing changed\n"), std::string::npos) << o.err;
        EXPECT_EQ(Folder(dir_), before);
    }
    TheServer.Remove(LIST);
    TheServer.Remove(LIST + "/4970");
    TheServer.Remove(LIST + "/4969/result");
}

TEST_F(Fetch, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* problem;
    };
    const Case cases[] = {
        {{"week", "--fetch", "--game", "bingo"}, "--game is stryktipset or europatipset, not 'bingo'"},
        {{"week", "--fetch", "--draw", "x1"}, "--draw takes a draw number, 1..999999999, not 'x1'"},
        {{"week", "--fetch", "week.json"}, "week --fetch takes no FILE: it saves the draw as GAME-N.json"},
        {{"week", "--draw", "4969"}, "--game and --draw go with --fetch"},
        {{"week"}, "week takes one FILE, or --fetch"},
        {{"correct", "--fetch", "--week", "w.json"}, "correct takes --week FILE or --fetch, not both"},
        {{"correct", "--fetch", "--game", "stryktipset"}, "correct --fetch takes --game G with --draw N"},
    };
    for (const Case& c : cases) {
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.status, 2) << c.problem;
        EXPECT_EQ(o.err.rfind(std::string("radlot: ") + c.problem + "\n", 0), 0u) << o.err;
        EXPECT_TRUE(Folder(dir_).empty());
    }
}

}  // namespace
