// The operator's result file: the real one of draw 4969 read to the öre, the
// forms an amount comes in, and each refusal named, a result not yet final
// told apart from one that is wrong.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "week/resultfile.h"

namespace {

using Json = nlohmann::json;

std::string RealResultText() {
    std::ifstream in(std::filesystem::path(RADLOT_SOURCE_DIR) / "tests/data/operator/stryktipset-4969-result.json",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Json RealResult() { return Json::parse(RealResultText()); }

}  // namespace

TEST(ResultFile, TheRealResultIsReadToTheOre) {
    const std::string text = RealResultText();
    ASSERT_TRUE(week::LooksLikeResult(text));
    const week::ResultRead read = week::ReadResultText(text);
    ASSERT_TRUE(read.ok) << read.problem;
    EXPECT_EQ(read.drawNumber, 4969);
    EXPECT_EQ(read.productName, "Stryktipset");
    EXPECT_TRUE(read.hasNetSale);
    EXPECT_EQ(read.netSale, 3136129200u);
    EXPECT_EQ(read.regCloseTime, "2026-09-05T15:59:00+02:00");
    std::string row;
    for (const week::ResultMatch& m : read.matches) {
        EXPECT_EQ(m.outcome, week::Outcome::FINAL);
        row += "1X2"[m.resultSign];
    }
    EXPECT_EQ(row, "XX21XX211221X");
    EXPECT_EQ(read.matches[2].teams, "Fulham - Crystal P");
    const int64_t winners[4] = {17, 491, 6372, 51783};
    const int64_t amount[4] = {76470500, 622700, 38300, 9800};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(read.levels[static_cast<size_t>(k)].winners, winners[k]) << k;
        EXPECT_EQ(read.levels[static_cast<size_t>(k)].amount, amount[k]) << k;
    }
    // A draw file is no result.
    std::ifstream draw(std::filesystem::path(RADLOT_SOURCE_DIR) / "tests/data/operator/stryktipset-4969.json");
    EXPECT_FALSE(week::LooksLikeResult(std::string(std::istreambuf_iterator<char>(draw), {})));
    EXPECT_FALSE(week::LooksLikeResult("{\"result\": "));
}

// Every form of an amount the program takes, and a cancelled match with or
// without its sign drawn by lot (read; the command names the latter).
TEST(ResultFile, AmountsAndCancelledMatches) {
    struct Case {
        Json amount;
        int64_t ore;
    } cases[] = {
        {"764705,00", 76470500},
        {"98", 9800},
        {"1 250,5", 125050},
        {"0,00", 0},
        {"12.34", 1234},
        {98, 9800},
        {"9999999999999,99", 999999999999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.dump());
        Json r = RealResult();
        r["result"]["distribution"][3]["amount"] = c.amount;
        const week::ResultRead read = week::ReadResultText(r.dump());
        ASSERT_TRUE(read.ok) << read.problem;
        EXPECT_EQ(read.levels[3].amount, c.ore);
    }
    Json r = RealResult();
    r["result"]["events"][4]["cancelled"] = true;
    r["result"]["events"][8]["cancelled"] = true;
    r["result"]["events"][8].erase("outcome");
    const week::ResultRead read = week::ReadResultText(r.dump());
    ASSERT_TRUE(read.ok) << read.problem;
    EXPECT_EQ(read.matches[4].outcome, week::Outcome::BY_LOT);
    EXPECT_EQ(read.matches[4].resultSign, rows::SIGN_X);
    EXPECT_EQ(read.matches[8].outcome, week::Outcome::CANCELLED);
    EXPECT_EQ(read.matches[8].resultSign, rows::SIGN_NONE);
}

// Each refusal names what is wrong; a result not yet settled says so.
TEST(ResultFile, EachProblemIsNamed) {
    using Change = std::function<void(Json&)>;
    const auto amount = [](const Json& value) {
        return Change([value](Json& r) { r["result"]["distribution"][1]["amount"] = value; });
    };
    struct Case {
        const char* what;
        std::string text;  // instead of the real file changed
        Change change;
        const char* problem;
        bool notFinal;
    } cases[] = {
        {"not JSON", "{\"result\": [", nullptr, "not JSON: ", false},
        {"no object", "[1, 2]", nullptr, "not a result: the JSON is no object", false},
        {"a draw file", "{\"draw\": {\"drawEvents\": []}}", nullptr, "a draw file, not a result", false},
        {"something else", "{\"error\": null}", nullptr, "not a result: no \"result\" object", false},
        {"the draw cancelled", "", [](Json& r) { r["result"]["cancelled"] = true; }, "the draw is cancelled", false},
        {"an event without an outcome", "", [](Json& r) { r["result"]["events"][2]["outcome"] = ""; },
         "event 3 (Fulham - Crystal P) has no outcome", true},
        {"an outcome that is no sign", "", [](Json& r) { r["result"]["events"][2]["outcome"] = "3"; },
         "event 3 (Fulham - Crystal P): outcome \"3\" is not 1, X or 2", false},
        {"twelve events", "", [](Json& r) { r["result"]["events"].erase(12); }, "events holds 12 events; 13 expected",
         false},
        {"an event twice", "", [](Json& r) { r["result"]["events"][12]["eventNumber"] = 1; }, "event 1 is there twice",
         false},
        {"no events yet", "", [](Json& r) { r["result"]["events"] = Json::array(); }, "no events", true},
        {"no distribution yet", "", [](Json& r) { r["result"].erase("distribution"); },
         "no distribution of the winnings", true},
        {"a level missing", "", [](Json& r) { r["result"]["distribution"].erase(3); },
         "distribution has no \"10 r\xC3\xA4tt\"", true},
        {"a level twice", "", [](Json& r) { r["result"]["distribution"][2]["name"] = "12 r\xC3\xA4tt"; },
         "distribution \"12 r\xC3\xA4tt\" is there twice", false},
        {"an amount not given yet", "", amount(nullptr), "distribution \"12 r\xC3\xA4tt\" has no amount", true},
        {"a negative amount", "", amount("-6227,00"), "amount \"-6227,00\" is not an amount in kronor", false},
        {"three decimals", "", amount("6227,005"), "amount \"6227,005\" is not an amount", false},
        {"a mark without decimals", "", amount("6227,"), "amount \"6227,\" is not an amount", false},
        {"two marks", "", amount("6,227,00"), "amount \"6,227,00\" is not an amount", false},
        {"a word", "", amount("ingen"), "amount \"ingen\" is not an amount", false},
        {"a fraction as a number", "", amount(62.5), "amount 62.5 is not an amount", false},
        {"beyond any pool", "", amount("99999999999999,00"), "is not an amount", false},
        {"negative winners", "", [](Json& r) { r["result"]["distribution"][0]["winners"] = -1; },
         "winners -1 is not a whole number 0 or more", false},
        {"winners in part", "", [](Json& r) { r["result"]["distribution"][0]["winners"] = "17,5"; },
         "winners \"17,5\" is not a whole number", false},
        {"a net sale that is no amount", "", [](Json& r) { r["result"]["currentNetSale"] = "manga"; },
         "currentNetSale \"manga\" is not an amount in kronor", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        if (c.change) {
            Json r = RealResult();
            c.change(r);
            text = r.dump();
        }
        const week::ResultRead read = week::ReadResultText(text);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
        EXPECT_EQ(read.notFinal, c.notFinal);
        EXPECT_EQ(read.drawNumber, 0);  // nothing half read is kept
    }
}

TEST(ResultFile, KronorFromOre) {
    EXPECT_EQ(week::KronorText(76470500), "764705.00");
    EXPECT_EQ(week::KronorText(5), "0.05");
    EXPECT_EQ(week::KronorText(-1234), "-12.34");
    EXPECT_EQ(week::KronorText(0), "0.00");
}
