// The operator's answers the fetch reads before it keeps a file: the open
// draw that closes first, and whether a result is final.
#include "week/drawlist.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string Draw(int number, const char* state, const char* closes) {
    std::string text = "{\"drawNumber\":" + std::to_string(number) + ",\"drawState\":\"" + state + "\"";
    if (closes != nullptr) text += std::string(",\"regCloseTime\":\"") + closes + "\"";
    return text + "}";
}

TEST(OpenDraw, TheOneThatClosesFirstAsAnInstant) {
    struct Case {
        const char* what;
        std::string list;
        int64_t chosen;  // 0: none
    } cases[] = {
        {"offsets differ: 14:30+01:00 is before 15:59+02:00",
         "[" + Draw(4971, "Open", "2026-09-12T15:59:00+02:00") + "," + Draw(4970, "Open", "2026-09-12T14:30:00+01:00") +
             "]",
         4970},
        {"Z and fractions",
         "[" + Draw(5, "Open", "2026-09-12T13:59:00.5Z") + "," + Draw(6, "Open", "2026-09-12T13:58:59Z") + "]", 6},
        {"the same instant: the lower number",
         "[" + Draw(8, "Open", "2026-09-12T15:00:00+02:00") + "," + Draw(7, "Open", "2026-09-12T13:00:00Z") + "]", 7},
        {"a time before none", "[" + Draw(3, "Open", nullptr) + "," + Draw(9, "Open", "2026-09-12T13:00:00Z") + "]", 9},
        {"an unreadable time is none", "[" + Draw(3, "Open", "Saturday") + "," + Draw(4, "Open", nullptr) + "]", 3},
        {"only open ones",
         "[" + Draw(1, "Closed", "2020-01-01T00:00:00Z") + "," + Draw(2, "Open", "2030-01-01T00:00:00Z") + "]", 2},
        {"none open", "[" + Draw(1, "Finalized", "2020-01-01T00:00:00Z") + "]", 0},
        {"an empty list", "[]", 0},
    };
    for (const auto& c : cases) {
        const week::OpenDrawChoice choice = week::ChooseOpenDraw("{\"draws\":" + c.list + "}");
        EXPECT_EQ(choice.ok, c.chosen != 0) << c.what << ": " << choice.problem;
        EXPECT_TRUE(choice.list) << c.what;
        EXPECT_EQ(choice.drawNumber, c.chosen) << c.what;
    }
    EXPECT_FALSE(week::ChooseOpenDraw("{\"draw\":{}}").list);
    EXPECT_FALSE(week::ChooseOpenDraw("<html>").list);
}

}  // namespace
