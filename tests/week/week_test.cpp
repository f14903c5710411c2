// The week's readers and their arithmetic: the operator's draw JSON in each
// shape and each refusal, the sign targets against sums worked by hand, and
// the upload file.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rows/rowsystem.h"
#include "tests/harness.h"
#include "week/oddsfile.h"
#include "week/targets.h"
#include "week/textlines.h"
#include "week/uploadfile.h"
#include "week/weekfile.h"

namespace {

// ---- a draw file put together from parts ----

std::string Triple(const std::string& one, const std::string& x, const std::string& two) {
    // The three values are pasted in as raw JSON, so the caller decides their type: "\"1,85\""
    // gives a text and "1.83" a number. The tests rely on this to give the same odds in both
    // forms.
    return "{\"one\": " + one + ", \"x\": " + x + ", \"two\": " + two + "}";
}

// One entry of the event list before it is written out. The fields are raw JSON members already
// joined by commas, with no comma at either end, because Events puts in the one that follows
// eventNumber.
struct Event {
    int number;
    std::string fields;  // everything but eventNumber
};

// Event n with odds 1,85 / 3,40 / 4,50 and the public at 50 / 30 / 20.
Event Plain(int n) {
    return {n, "\"eventDescription\": \"Hemma " + std::to_string(n) +
                   " - Borta\", \"odds\": " + Triple("\"1,85\"", "\"3,40\"", "\"4,50\"") +
                   ", \"svenskaFolket\": " + Triple("\"50\"", "\"30\"", "\"20\"")};
}

// Writes the events in the order given and with the numbers given, checking neither, so the tests
// can build lists that are reversed, too short, too long or hold a number twice.
std::string Events(std::vector<Event> events) {
    std::string text = "[";
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0) text += ",\n";
        // An event without fields gets no comma after its number, as a trailing comma would make
        // the text invalid JSON and hide the problem a test is after.
        text += "{\"eventNumber\": " + std::to_string(events[i].number) +
                (events[i].fields.empty() ? "" : ", " + events[i].fields) + "}";
    }
    return text + "]";
}

// Thirteen plain events with event 5 replaced, as the draw object's members.
std::string DrawWith(const Event& fifth) {
    std::vector<Event> events;
    // The replacement goes in at the fifth place but keeps its own number. Passing Plain(4)
    // therefore gives event 4 twice and no event 5, and a number of 14 gives one out of range. The
    // result has no braces round it, so other members can be put beside it.
    for (int n = 1; n <= 13; ++n) events.push_back(n == 5 ? fifth : Plain(n));
    return "\"drawNumber\": 4876, \"currentNetSale\": \"27643404,00\", \"rowPrice\": \"1,00\", \"drawEvents\": " +
           Events(events);
}

// Adds the braces that make the members a whole file, with the draw itself as the outermost
// object.
std::string TopLevel(const Event& fifth) { return "{" + DrawWith(fifth) + "}"; }

// The older shape: the same week under the older names, with event 5's
// fields replaced when they are given.
std::string Older(const std::string& fifth = "") {
    std::vector<Event> events;
    for (int n = 1; n <= 13; ++n) {
        const std::string older =
            "\"description\": \"Hemma " + std::to_string(n) + " - Borta\", \"odds\": {\"home\": \"1,85\", \"draw\": " +
            "\"3,40\", \"away\": \"4,50\"}, \"distribution\": {\"home\": 50, \"draw\": 30, \"away\": 20}";
        // A given text replaces the whole set of fields of event 5 and is not merged with the
        // usual ones. A test that passes the odds alone thus also takes away the description and
        // the distribution.
        events.push_back({n, n == 5 && !fifth.empty() ? fifth : older});
    }
    return "{\"draws\": [{\"drawNumber\": 4876, \"productName\": \"Europatipset\", \"turnover\": \"27643404,00\", "
           "\"events\": " +
           Events(events) + "}]}";
}

}  // namespace

// Each shape the operator's data comes in, with the events in any order.
TEST(WeekFile, EachShapeGivesTheSameWeek) {
    // The events stand from 13 down to 1, so the check on the teams below passes when a match is
    // placed by its eventNumber and fails when it is placed by its position in the list.
    std::vector<Event> reversed;
    for (int n = 13; n >= 1; --n) reversed.push_back(Plain(n));
    const std::string draw =
        "\"drawNumber\": 4876, \"currentNetSale\": \"27643404,00\", \"rowPrice\": \"1,00\", "
        "\"drawEvents\": " +
        Events(reversed);
    // The draw stands in turn at the top, under "draw", first in "draws" and after a byte-order
    // mark with unknown members round it. In the third text a second draw with no events follows,
    // which must not disturb the first.
    const struct {
        std::string text;
        const char* product;
        bool olderShape;  // no rowPrice: a row of 1,00
    } shapes[] = {
        {"{" + draw + "}", "", false},
        {"{\"draw\": {\"productName\": \"Stryktipset\", " + draw + "}, \"error\": null}", "Stryktipset", false},
        {"{\"draws\": [{" + draw + "}, {\"drawEvents\": []}]}", "", false},
        {"\xEF\xBB\xBF{\"unknown\": [1, 2, {\"x\": null}], \"productName\": \"Europatipset\", " + draw + "}",
         "Europatipset", false},
        {Older(), "Europatipset", true},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.text.substr(0, 40));
        const week::WeekRead week = week::ReadWeekText(shape.text);
        ASSERT_TRUE(week.ok) << week.problem;
        EXPECT_EQ(week.drawNumber, 4876);
        EXPECT_EQ(week.productName, shape.product);
        EXPECT_TRUE(week.hasNetSale);
        // Money is held in hundredths: "27643404,00" becomes 2764340400, and the row price "1,00"
        // becomes 100.
        EXPECT_EQ(week.netSale, 2764340400u);
        EXPECT_TRUE(week.hasRowPrice);
        EXPECT_EQ(week.rowPrice, 100u);
        // The older shape names no row price, yet the price must still be there as 100. This flag
        // tells a price that was filled in from one that was read.
        EXPECT_EQ(week.rowPriceAssumed, shape.olderShape);
        for (int m = 0; m < 13; ++m) {
            EXPECT_EQ(week.matches[m].teams, "Hemma " + std::to_string(m + 1) + " - Borta");
            // As `radlot odds` gives for 1.85 3.40 4.50.
            EXPECT_EQ(week.matches[m].perMille[0], 512);
            // The shares are 511.45, 278.29 and 210.26 per mille. Rounded down they add up to 999,
            // and the one left over goes to the largest remainder, so the first becomes 512
            // although plain rounding would give 511.
            EXPECT_EQ(week.matches[m].perMille[1], 278);
            EXPECT_EQ(week.matches[m].perMille[2], 210);
            EXPECT_EQ(week.matches[m].publicPercent[0], 50);
            EXPECT_EQ(week.matches[m].publicPercent[2], 20);
            EXPECT_FALSE(week.matches[m].fromPublic);
            EXPECT_EQ(week.matches[m].outcome, week::Outcome::OPEN);
        }
    }
}

// One event in each form a field may take: what the week makes of it.
TEST(WeekFile, EachFormOfAnEventIsRead) {
    const std::string odds = "\"odds\": " + Triple("\"1,83\"", "\"3,70\"", "\"4,30\"");
    const std::string folket = "\"svenskaFolket\": " + Triple("\"58\"", "\"24\"", "\"18\"");
    // The odds used in most cases show the rounding: 520 + 257 + 221 = 998, and the two left over
    // go to the remainders .78 and .64, so 257.58 stays at 257. For the public at 101 % the shares
    // are 336.63, 326.73 and 336.63. The second gets one, and of the two equal remainders the
    // first sign gets the other: 337, 327, 336.
    struct Case {
        const char* what;
        std::string fields;
        const char* teams;
        int16_t perMille[3];
        bool startOdds;
        // Says that the probabilities were taken from the public's play for want of odds. It
        // differs from hasPublic, which says that the file gave the public's play at all: the
        // first case has both odds and play, so only hasPublic is true.
        bool fromPublic;
        bool hasPublic;
    } cases[] = {
        // 1/1.83, 1/3.70, 1/4.30 over their sum: 520.78, 257.58, 221.64.
        {"texts with a decimal comma", odds + ", " + folket, "-", {521, 257, 222}, false, false, true},
        {"numbers", "\"odds\": " + Triple("1.83", "3.7", "4.3"), "-", {521, 257, 222}, false, false, false},
        {"start odds for want of odds",
         "\"odds\": null, \"startOdds\": " + Triple("\"2,00\"", "\"4,00\"", "\"4,00\""),
         "-",
         {500, 250, 250},
         true,
         false,
         false},
        {"start odds when the odds are empty",
         "\"odds\": {\"one\": \"\", \"x\": \"\", \"two\": \"\"}, \"startOdds\": " + Triple("2", "4", "4"),
         "-",
         {500, 250, 250},
         true,
         false,
         false},
        {"only the public's play", "\"odds\": {}, " + folket, "-", {580, 240, 180}, false, true, true},
        {"the public at 101 %",
         "\"svenskaFolket\": " + Triple("\"34\"", "\"33\"", "\"34\""),
         "-",
         {337, 327, 336},
         false,
         true,
         true},
        {"teams from the participants",
         "\"match\": {\"participants\": [{\"type\": \"away\", \"name\": \"AIK\"}, {\"type\": \"home\", "
         "\"name\": \"Malm\xC3\xB6 FF\"}]}, " +
             odds,
         "Malm\xC3\xB6 FF - AIK",
         {521, 257, 222},
         false,
         false,
         false},
        {"teams from the participants' medium names",
         "\"eventDescription\": \"\", \"match\": {\"participants\": [{\"type\": \"home\", \"mediumName\": "
         "\"Hammarby\"}, "
         "{\"type\": \"away\", \"name\": \"\", \"mediumName\": \"Djurg\xC3\xA5rden\"}]}, " +
             odds,
         "Hammarby - Djurg\xC3\xA5rden",
         {521, 257, 222},
         false,
         false,
         false},
        {"a control character in a name",
         "\"eventDescription\": \"A\\u001b[2J - B\", " + odds,
         "A\\x1B[2J - B",
         {521, 257, 222},
         false,
         false,
         false},
        {"a mark that turns the text around in a name",
         "\"eventDescription\": \"A\\u202e - B\", " + odds,
         "A\\xE2\\x80\\xAE - B",
         {521, 257, 222},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The event goes in as number 5 and is read back at index 4, as the matches count from 0.
        // The twelve plain events round it are sound, so a failure points to the event under test.
        const week::WeekRead week = week::ReadWeekText(TopLevel({5, c.fields}));
        ASSERT_TRUE(week.ok) << week.problem;
        const week::WeekMatch& match = week.matches[4];
        // The table writes "-" for a match without team names, and the empty text is turned into
        // the same mark before comparing.
        EXPECT_EQ(match.teams.empty() ? "-" : match.teams, c.teams);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(match.perMille[k], c.perMille[k]) << k;
        EXPECT_EQ(match.fromStartOdds, c.startOdds);
        EXPECT_EQ(match.fromPublic, c.fromPublic);
        EXPECT_EQ(match.hasPublic, c.hasPublic);
    }
}

// The result of each kind a file gives: the full-time score's sign, a match
// not yet over, and a cancelled match with or without its sign drawn by lot.
TEST(WeekFile, EachKindOfResultIsRead) {
    const std::string odds = "\"odds\": " + Triple("\"1,83\"", "\"3,70\"", "\"4,30\"");
    // Builds a match object whose two status members agree: "Slut" goes with "Ended", and other
    // statuses with "Live". The results are raw JSON entries joined by commas, and may be left out
    // for a match without a score.
    const auto match = [](const std::string& status, const std::string& results) {
        return "\"match\": {\"status\": \"" + status + "\", \"sportEventStatus\": \"" +
               (status == "Slut" ? "Ended" : "Live") + "\", \"result\": [" + results + "]}";
    };
    // This half-time score is an away lead and differs from the scores it is put beside. Were it
    // taken for the result, 2-1 would come out as 0-1 with the sign 2.
    const std::string half = "{\"sportEventResultType\": \"Halftime\", \"home\": \"0\", \"away\": \"1\"}";
    struct Case {
        const char* what;
        std::string fields;
        week::Outcome outcome;
        rows::Sign sign;
        int home;
        int away;
        // Why a match is still open: the file's own status, or what is wrong with its score. It is
        // empty once the result is final, drawn by lot or cancelled, and also when the event has
        // no match object to take a status from.
        const char* state;
    } cases[] = {
        {"home more goals",
         match("Slut", half + ", {\"sportEventResultType\": \"Current\", \"home\": \"2\", \"away\": "
                              "\"1\"}"),
         week::Outcome::FINAL, rows::SIGN_1, 2, 1, ""},
        {"equal, as a full-time entry in numbers",
         match("Slut", "{\"sportEventResultType\": \"Fulltime\", \"home\": 3, \"away\": 3}"), week::Outcome::FINAL,
         rows::SIGN_X, 3, 3, ""},
        {"away more goals, the older shape's score", "\"outcomeScore\": \"0 - 2\"", week::Outcome::FINAL, rows::SIGN_2,
         0, 2, ""},
        {"under way: the current score is no result",
         match("P\xC3\xA5g\xC3\xA5r",
               half + ", {\"sportEventResultType\": \"Current\", \"home\": \"1\", \"away\": \"1\"}"),
         week::Outcome::OPEN, rows::SIGN_NONE, 0, 0, "P\xC3\xA5g\xC3\xA5r"},
        {"not started", match("Inte startat", ""), week::Outcome::OPEN, rows::SIGN_NONE, 0, 0, "Inte startat"},
        {"a score that cannot be read",
         match("Slut", "{\"sportEventResultType\": \"Current\", \"home\": \"2\", \"away\": \"-1\"}"),
         week::Outcome::OPEN, rows::SIGN_NONE, 0, 0, "a full-time score that cannot be read"},
        {"two full-time scores that disagree",
         match("Slut",
               "{\"sportEventResultType\": \"Fulltime\", \"home\": 0, \"away\": 0}, "
               "{\"sportEventResultType\": \"Fulltime\", \"home\": \"3\", \"away\": \"0\"}"),
         week::Outcome::OPEN, rows::SIGN_NONE, 0, 0, "two full-time scores that disagree, 0-0 and 3-0"},
        {"two full-time scores that agree, the current one aside",
         match("Slut",
               "{\"sportEventResultType\": \"Fulltime\", \"home\": 1, \"away\": 0}, "
               "{\"sportEventResultType\": \"Current\", \"home\": 2, \"away\": 0}, "
               "{\"sportEventResultType\": \"Fulltime\", \"home\": \"1\", \"away\": \"0\"}"),
         week::Outcome::FINAL, rows::SIGN_1, 1, 0, ""},
        {"cancelled, the sign drawn by lot", "\"cancelled\": true, \"outcome\": \"X\", " + match("Inst\xC3\xA4lld", ""),
         week::Outcome::BY_LOT, rows::SIGN_X, 0, 0, ""},
        {"cancelled, no sign", "\"cancelled\": true, \"outcome\": \"\"", week::Outcome::CANCELLED, rows::SIGN_NONE, 0,
         0, ""},
        {"not cancelled", "\"cancelled\": false, \"outcome\": \"1\"", week::Outcome::OPEN, rows::SIGN_NONE, 0, 0, ""},
    };
    // The cases also fix which score counts. A "Current" entry is the result once the match has
    // ended, but not while it is under way, and full-time entries go before it: 1-0 twice beside a
    // current 2-0 gives 1-0. Two full-time entries that differ leave the match open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The odds are added to each case because an event with neither odds nor the public's play
        // makes the whole week fail, and the result could then not be looked at.
        const week::WeekRead week = week::ReadWeekText(TopLevel({5, c.fields + ", " + odds}));
        ASSERT_TRUE(week.ok) << week.problem;
        const week::WeekMatch& m = week.matches[4];
        EXPECT_EQ(m.outcome, c.outcome);
        EXPECT_EQ(m.resultSign, c.sign);
        // The goals are set only together with a final result. The match under way at 1-1 gives 0
        // and 0 here, so goals must be read along with the outcome and not as a score by
        // themselves.
        EXPECT_EQ(m.goals[0], c.home);
        EXPECT_EQ(m.goals[1], c.away);
        EXPECT_EQ(m.state, c.state);
        // A result, or the lack of one, leaves the probabilities as they are, also for a cancelled
        // match.
        EXPECT_EQ(m.perMille[0], 521);
    }
}

// Each refusal names what is wrong; nothing of the week is kept.
TEST(WeekFile, EachProblemIsNamed) {
    std::vector<Event> twelve;
    for (int n = 1; n <= 12; ++n) twelve.push_back(Plain(n));
    // Event 13 is there twice, which makes 14 events without a number out of range. The problem
    // must name the count, not the repeated number.
    std::vector<Event> fourteen = twelve;
    fourteen.push_back(Plain(13));
    fourteen.push_back(Plain(13));
    // Some texts have more than one fault, and the one named shows which is reported. A row price
    // of 0,00 is named although the list holds a single event. The column in the first case is
    // that of the closing brace after the stray comma, the 21st character of its line.
    struct Case {
        std::string text;
        const char* named;
    } cases[] = {
        {"{\"drawEvents\": [\n  {\"eventNumber\": 1,}\n]}", "not JSON: parse error at line 2, column 21"},
        {"", "not JSON: parse error at line 1, column 1"},
        {"{\"drawEvents\": [1e999]}", "not JSON"},
        {"[1, 2]", "no object"},
        {"{\"draws\": []}", "no open draw: the list \"draws\" is empty"},
        {"{\"draws\": [{\"drawNumber\": 1}]}", "no drawEvents"},
        {Older("\"odds\": {\"home\": \"1,85\", \"draw\": \"3,40\"}"), "event 5: odds.away is missing"},
        {Older("\"odds\": {\"one\": \"1,85\", \"x\": \"3,40\", \"two\": \"4,50\"}"),
         "event 5: neither odds nor startOdds nor distribution"},
        {Older("\"distribution\": {\"home\": 50, \"draw\": 30, \"away\": 17}"),
         "event 5: distribution adds up to 97 %"},
        {"{\"drawEvents\": " + Events(twelve) + "}", "12 events; 13 expected"},
        {"{\"drawEvents\": " + Events(fourteen) + "}", "14 events; 13 expected"},
        {TopLevel(Plain(4)), "event 4 is there twice"},
        {TopLevel({14, Plain(5).fields}), "eventNumber 14 is not 1..13"},
        {TopLevel({0, Plain(5).fields}), "eventNumber 0 is not 1..13"},
        {"{" + DrawWith({5, "\"odds\": " + Triple("\"1,00\"", "\"3,40\"", "\"4,50\"")}) + "}",
         "event 5: odds.one is at or below 1.00"},
        {"{" + DrawWith({5, "\"startOdds\": " + Triple("\"1,85\"", "\"0,95\"", "\"4,50\"")}) + "}",
         "event 5: startOdds.x is at or below 1.00"},
        {"{" + DrawWith({5, "\"odds\": " + Triple("\"1,85\"", "\"tre\"", "\"4,50\"")}) + "}",
         "event 5: odds.x \"tre\" is not a number"},
        {"{" + DrawWith({5, "\"odds\": {\"one\": \"1,85\", \"two\": \"4,50\"}"}) + "}", "event 5: odds.x is missing"},
        {"{" + DrawWith({5, "\"svenskaFolket\": " + Triple("\"50\"", "\"30\"", "\"17\"")}) + "}",
         "event 5: svenskaFolket adds up to 97 %"},
        {"{" + DrawWith({5, "\"svenskaFolket\": " + Triple("\"50\"", "\"30\"", "\"23\"")}) + "}",
         "event 5: svenskaFolket adds up to 103 %"},
        {"{" + DrawWith({5, "\"svenskaFolket\": " + Triple("\"50,5\"", "\"30\"", "\"19,5\"")}) + "}",
         "event 5: svenskaFolket.one is no whole percentage"},
        {"{" + DrawWith({5, "\"eventDescription\": \"A - B\""}) + "}",
         "event 5: neither odds nor startOdds nor svenskaFolket"},
        {"{\"rowPrice\": \"0,00\", \"drawEvents\": " + Events({Plain(1)}) + "}", "rowPrice \"0,00\" is less than 0,01"},
        {"{\"currentNetSale\": \"27 643 404,00 kr\", \"drawEvents\": []}",
         "currentNetSale \"27 643 404,00 kr\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const week::WeekRead week = week::ReadWeekText(c.text);
        EXPECT_FALSE(week.ok);
        // The expected text may be just a part of the message, so the parser's own wording after
        // "not JSON" can vary without failing the test.
        EXPECT_NE(week.problem.find(c.named), std::string::npos) << week.problem;
        // Match 1 is sound in many of these files and its probabilities could have been worked out
        // before the fault in event 5. They must still be 0, so a caller never finds half a week.
        EXPECT_EQ(week.matches[0].perMille[0], 0);
    }
}

// ---- the arithmetic ----

TEST(WeekOdds, DecimalOddsGiveWhatTheOddsFileGives) {
    // Odds are whole millionths, so 1850000 is 1.85 and no floating point is needed to write them
    // down exactly.
    const int64_t cases[][3] = {{1850000, 3400000, 4500000},
                                {2000000, 4000000, 4000000},
                                {1250000, 6000000, 11000000},
                                {2000000, 2000000, 2000000}};
    // Takes the same odds by two ways, straight through the function and through the text of an
    // odds file, and asks for equal per mille values, so the two ways cannot drift apart in their
    // rounding.
    for (const auto& odds : cases) {
        int16_t week[3];
        ASSERT_TRUE(week::PerMilleFromDecimalOdds(odds, week));
        // The same odds on every line of an odds file, as decimal numbers.
        std::string line;
        // Writes the odds with two decimals. Adding 100 and dropping the first digit keeps the
        // leading zeros: 1850000 gives 85, then 185, then "85", and 2000000 gives 0, then 100,
        // then "00". Odds finer than a hundredth would lose digits here.
        for (const int64_t micro : odds)
            line +=
                std::to_string(micro / 1000000) + "." + std::to_string(micro % 1000000 / 10000 + 100).substr(1) + " ";
        std::string text;
        for (int m = 0; m < 13; ++m) text += line + "\n";
        const week::OddsFileRead file = week::ReadOddsText(text);
        ASSERT_TRUE(file.ok) << file.problem;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(week[k], file.odds[0][k]) << odds[0];
    }
    // Odds the odds file takes for percentages (they add up to 100.02) are
    // odds in the week, and odds of 1.00 or less are none.
    const int64_t favourite[3] = {1020000, 45000000, 54000000};
    int16_t perMille[3];
    // The inverses are 0.98039, 0.02222 and 0.01852, 1.02113 together, so the favourite has 960.1
    // per mille.
    ASSERT_TRUE(week::PerMilleFromDecimalOdds(favourite, perMille));
    EXPECT_EQ(perMille[0], 960);
    // One price of exactly 1.00 is enough for a refusal, though the other two are good.
    const int64_t even[3] = {1000000, 3000000, 3000000};
    EXPECT_FALSE(week::PerMilleFromDecimalOdds(even, perMille));
    // Shares that add up to 0 cannot be scaled to 1000, so the function must say no instead of
    // dividing by the sum.
    const int32_t none[3] = {0, 0, 0};
    EXPECT_FALSE(week::PerMilleFromShares(none, perMille));
}

// The expected numbers are the sums of the probabilities; the targets are
// them in half units, rounded by largest remainder to 26 half units.
TEST(WeekOdds, TargetsAreTheExpectedNumbersInHalfUnitsAddingUpTo13) {
    struct Case {
        const char* what;
        std::vector<std::vector<int16_t>> odds;  // repeated over the 13 matches
        // Expected numbers in thousandths of a match. Over 13 matches of 1000 per mille they add
        // up to 13000. Half units are twice that over 1000, so 6773 gives 13.546.
        int32_t milli[3];
        int16_t halfUnits[3];
    } cases[] = {
        // 13 x 521 = 6773 -> 13.546 half units, 13 x 257 = 3341 -> 6.682,
        // 13 x 222 = 2886 -> 5.772: 13 + 6 + 5 = 24, the two largest
        // remainders (.772, .682) get one each.
        {"one match repeated", {{521, 257, 222}}, {6773, 3341, 2886}, {13, 7, 6}},
        // 4342 -> 8.684, 4329 -> 8.658 twice: equal remainders, the first sign first.
        {"three even signs", {{334, 333, 333}}, {4342, 4329, 4329}, {9, 9, 8}},
        // 7 x 1000 + 6 x 0 for 1, the rest to X and 2 evenly.
        {"certain and open", {{1000, 0, 0}, {0, 500, 500}}, {7000, 3000, 3000}, {14, 6, 6}},
        // 700 + 600 + 500 + ... : sums 6500, 3250, 3250 -> 13, 6.5, 6.5: 6 and 6, then .5 and .5.
        {"halves", {{500, 250, 250}}, {6500, 3250, 3250}, {13, 7, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fills 13 matches by going round the short list. With two entries the first falls on the
        // even indexes, 7 matches, and the second on the odd ones, 6, which is where 7000, 3000
        // and 3000 come from.
        int16_t odds[rows::MATCH_COUNT][3];
        for (int m = 0; m < rows::MATCH_COUNT; ++m)
            for (int k = 0; k < 3; ++k)
                odds[m][k] = c.odds[static_cast<size_t>(m) % c.odds.size()][static_cast<size_t>(k)];
        int32_t milli[3];
        week::ExpectedSignCounts(odds, milli);
        rows::HalfSigns half[3];
        week::TargetsFromOdds(odds, half);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(milli[k], c.milli[k]) << k;
            EXPECT_EQ(half[k].halves, c.halfUnits[k]) << k;
        }
        // 26 half units are 13 whole signs, one for each match. Rounding each sign by itself would
        // break this: 13, 6.5 and 6.5 would give 27 if both halves went up.
        EXPECT_EQ(half[0].halves + half[1].halves + half[2].halves, 26);
    }
}

// ---- the upload file ----

TEST(UploadFile, RowsOfEitherGameAndEachProblemByLine) {
    // Besides the byte-order mark and CR LF ends, this text has a blank line between the rows,
    // which is passed over, and a small x in the second row, read as the sign X. The signs count
    // from 0 after the leading E, so that x is index 7.
    week::UploadRead read = week::ReadUploadText(
        "\xEF\xBB\xBFStryktipset\r\nE,1,X,2,1,X,1,1,2,1,X,2,X,1\r\n\r\nE,2,2,2,1,1,1,1,x,X,X,2,2,2\r\n");
    ASSERT_TRUE(read.ok) << read.problem;
    EXPECT_EQ(read.game, "Stryktipset");
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0][1], rows::SIGN_X);
    EXPECT_EQ(read.rows[1][7], rows::SIGN_X);
    // The game's name is accepted in small letters and given back with its capital, and the last
    // row needs no line feed after it.
    read = week::ReadUploadText("europatipset\nE,1,1,1,1,1,1,1,1,1,1,1,1,1");
    ASSERT_TRUE(read.ok) << read.problem;
    EXPECT_EQ(read.game, "Europatipset");
    struct Case {
        std::string text;
        int line;
        const char* named;
    } cases[] = {
        {"Topptipset\nE,1,1,1,1,1,1,1,1,1,1,1,1,1\n", 1, "names no game"},
        {"Stryktipset\nE,1,1,1,1,1,1,1,1,1,1,1,1\n", 2, "is no row"},      // 12 signs
        {"Stryktipset\nE,1,1,1,1,1,1,1,1,1,1,1,1,1,1\n", 2, "is no row"},  // 14 signs
        {"Stryktipset\n\nE,1,1,1,1,1,1,1,1,1,1,1,1,\n", 3, "is no row"},   // an empty cell
        {"Stryktipset\nE,1,1,1,1,1,1,1,1,1,1,1,1,3\n", 2, "is no row"},
        {"Stryktipset\nE;1;1;1;1;1;1;1;1;1;1;1;1;1\n", 2, "is no row"},
        {"Stryktipset\n\x1b[2J\n", 2, "'\\x1B[2J'"},
        {"Stryktipset\n\n", 2, "no rows"},
        {"", 0, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        read = week::ReadUploadText(c.text);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.line, c.line);
        EXPECT_NE(read.problem.find(c.named), std::string::npos) << read.problem;
        // The same variable held a good file's row before the loop, so this also shows that a
        // failed read hands back no rows.
        EXPECT_TRUE(read.rows.empty());
    }
    // The function returns a C string, so EXPECT_STREQ compares the letters where EXPECT_EQ would
    // compare the pointers. A name that is no game gives a null pointer, which callers must check
    // for.
    EXPECT_STREQ(week::UploadGameLine("EUROPATIPSET"), "Europatipset");
    EXPECT_EQ(week::UploadGameLine("lotto"), nullptr);
}

// The one line reader of the odds file and the upload file.
TEST(TextLines, LinesAreTrimmedAndNumberedAfterAnyByteOrderMark) {
    // A line feed ends a line and does not open a new one: "\n" is one empty line and "a" is a
    // line without it. Space, tab, CR, vertical tab and form feed are trimmed at both ends. The
    // byte-order mark goes only when it is the very start of the text.
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"\xEF\xBB\xBF a b \r\n\tc\v\f\n\n", {"a b", "c", ""}},
        {" \xEF\xBB\xBF", {"\xEF\xBB\xBF"}},  // a mark that does not start the text stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        week::LineReader reader(c.text);
        std::vector<std::string> lines;
        // Next comes before the first Line, as it moves to the next line and returns false when
        // none is left.
        while (reader.Next()) {
            lines.emplace_back(reader.Line());
            EXPECT_EQ(reader.Number(), static_cast<int>(lines.size()));
        }
        EXPECT_EQ(lines, c.lines);
        // After the last line the number stays where it was instead of going one further, and it
        // is 0 when there was no line. A reader can thus still name the last line once the text
        // has run out.
        EXPECT_EQ(reader.Number(), static_cast<int>(c.lines.size()));
    }
}
