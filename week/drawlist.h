// The pools operator's answers that the fetch reads before it keeps a file:
// the list of a game's draws ({"draws": [...]}), from which the open draw
// that closes first is taken; one draw ({"draw": {...}}), its number and
// state; and one draw's result ({"result": {...}}), final or not yet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace week {

struct OpenDrawChoice {
    bool ok = false;
    std::string problem;  // printable: why no draw was chosen
    bool list = false;    // the answer is a list of draws (the problem then: none open)
    int64_t drawNumber = 0;
    int listed = 0;  // draws in the list
    int open = 0;    // of them with drawState "Open"
};
// Of the draws whose drawState is "Open", the one with the earliest
// regCloseTime (an ISO 8601 time with its offset, compared as instants; a
// draw without a readable one comes after those with one), the lower
// drawNumber first at a tie.
OpenDrawChoice ChooseOpenDraw(std::string_view listText);

struct DrawAnswer {
    bool ok = false;
    std::string problem;  // printable
    std::string state;    // drawState, printable; empty when the draw names none
};
// The answer for draw `drawNumber`: an object whose "draw" is an object with
// that drawNumber (when it gives one).
DrawAnswer CheckDrawAnswer(std::string_view text, int64_t drawNumber);

struct ResultAnswer {
    bool ok = false;
    bool final = false;
    std::string problem;  // printable: why it is not the result, or not final
};
// The answer for the result of draw `drawNumber`: an object whose "result"
// is an object with that drawNumber (when it gives one). It is final when
// the draw is not cancelled as a whole, each of the 13 events has its
// outcome 1, X or 2 (a cancelled one may lack it: the reader names it), and
// the distribution gives winners and an amount for 13, 12, 11 and 10 right.
ResultAnswer CheckResultAnswer(std::string_view text, int64_t drawNumber);

}  // namespace week
