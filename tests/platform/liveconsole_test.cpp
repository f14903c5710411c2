// The live console over a recording device in place of a terminal or a
// Windows console: the too-small notice and Ctrl-C at it, the keys typed
// ahead, the rate of showing the screen during long work, a resize, and the
// last screen at the end. The same logic runs on every system, so these run
// in the Linux and the Windows tests alike.

#include "platform/liveconsole.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/consoledevice.h"

namespace {

using con::Cell;
using con::LiveConsole;
using con::ScreenState;

struct Ended {
    os::ConsoleEnd why;
};

struct FakeDevice : os::ConsoleDevice {
    int columns = 80;
    int lines = 25;
    bool small = false;
    bool stays = false;
    bool active = true;
    int64_t now = 1'000'000'000;
    // What each Read hands over, in turn.
    struct Input {
        std::vector<int> keys;
        bool resized = false;
    };
    std::deque<Input> inputs;
    std::vector<std::string> log;
    int cells = 0;

    bool Open() override { return true; }
    bool Active() const override { return active; }
    void Leave(const ScreenState* last) override {
        log.push_back(last != nullptr ? "leave last" : "leave none");
        active = false;
    }
    void Restore() override { active = false; }
    bool ScreenStays() const override { return stays; }
    [[noreturn]] void End(os::ConsoleEnd why) override {
        log.push_back(why == os::ConsoleEnd::INTERRUPTED ? "end interrupted" : "end lost");
        throw Ended{why};
    }
    void WindowSize(int& c, int& l) override {
        c = columns;
        l = lines;
    }
    bool TooSmall() const override { return small; }
    void BlankWindow() override { log.push_back("blank"); }
    void WriteText(int line, int column, std::string_view text) override {
        log.push_back("text " + std::to_string(line) + "," + std::to_string(column) + " " + std::string(text));
    }
    const char* WindowName() const override { return "terminal"; }
    os::ConsoleInput Read(bool /*wait*/, std::vector<int>& keys) override {
        os::ConsoleInput in;
        if (inputs.empty()) return in;
        keys.insert(keys.end(), inputs.front().keys.begin(), inputs.front().keys.end());
        in.resized = inputs.front().resized;
        inputs.pop_front();
        if (in.resized) log.push_back("read resize");
        return in;
    }
    int64_t NowNs() override { return now; }
    int64_t PresentIntervalNs() const override { return 25'000'000; }
    void Clear() override { log.push_back("clear"); }
    void PutCell(int, int, Cell) override { ++cells; }
    void PlaceCursor(int, int, bool) override {}
    void Flush() override {
        log.push_back("flush " + std::to_string(cells));
        cells = 0;
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    void Type(std::vector<int> keys) { inputs.push_back(Input{std::move(keys), false}); }
};

ScreenState Blank() {
    ScreenState s{};
    for (auto& line : s.cells)
        for (Cell& c : line) c = Cell{' ', 0x07};
    s.cursorX = 1;
    s.cursorY = 1;
    return s;
}

bool UnsavedRows() { return true; }
bool NothingUnsaved() { return false; }

// The keys PollKey gives now, all of them.
std::vector<int> Polled(LiveConsole& console) {
    std::vector<int> keys;
    int key = 0;
    while (console.PollKey(key)) keys.push_back(key);
    return keys;
}

// The notice is centred in the window as it is now, cut to its width and
// height, and says how to leave.
TEST(LiveConsoleTest, TooSmallNoticeIsCentredAndCutToTheWindow) {
    struct Case {
        int columns, lines;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {60,
         20,
         {"blank", "text 7,8 radlot needs a terminal of at least 80 x 25", "text 8,23 (now 60 x 20)", "text 9,30 ",
          "text 10,14 Make the window larger to go on,", "text 11,18 or press Ctrl-C to quit.", "flush 0"}},
        {30, 3, {"blank", "text 0,0 radlot needs a terminal of at ", "text 1,9 (now 30 x 3)", "text 2,15 ", "flush 0"}},
    };
    for (const Case& c : cases) {
        FakeDevice device;
        device.columns = c.columns;
        device.lines = c.lines;
        device.small = true;
        LiveConsole console(device);
        console.SetUnsavedQuery(NothingUnsaved);
        console.Present(Blank(), false);
        EXPECT_EQ(device.Take(), c.expected) << c.columns << " x " << c.lines;
        // Shown once: the same screen again sends nothing until forced.
        console.Present(Blank(), false);
        EXPECT_TRUE(device.Take().empty());
        console.Present(Blank(), true);
        EXPECT_EQ(device.Take(), c.expected);
    }
}

// Ctrl-C at the notice quits at once when nothing is unsaved; with unsaved
// rows only a second one in a row does, and any other key between goes back.
TEST(LiveConsoleTest, CtrlCAtTheNoticeQuitsTwiceWithUnsavedRows) {
    const std::string again = "text 12,27 Press Ctrl-C again to quit";
    const std::string notSaved = "text 13,28 The rows are not saved:";
    struct Case {
        bool unsaved;
        std::vector<int> keys;
        bool ends;
        std::string lastNotice;  // a line of the notice shown last ("" when it ended)
    };
    const Case cases[] = {
        {false, {3}, true, ""},    {false, {'x', 27, 3}, true, ""},
        {true, {3}, false, again}, {true, {3, 'x'}, false, notSaved},
        {true, {3, 3}, true, ""},  {true, {3, 'x', 3}, false, again},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unsaved " << c.unsaved << ", " << c.keys.size() << " keys");
        FakeDevice device;
        device.small = true;
        device.columns = 80;
        device.lines = 24;
        LiveConsole console(device);
        console.SetUnsavedQuery(c.unsaved ? UnsavedRows : NothingUnsaved);
        console.Present(Blank(), false);
        device.Take();
        device.Type(c.keys);
        bool ended = false;
        try {
            EXPECT_TRUE(Polled(console).empty());
        } catch (const Ended& e) {
            ended = true;
            EXPECT_EQ(e.why, os::ConsoleEnd::INTERRUPTED);
        }
        EXPECT_EQ(ended, c.ends);
        const std::vector<std::string> log = device.Take();
        if (c.ends) {
            // The device is given back before the process ends, with no
            // screen left: the user never saw it.
            ASSERT_GE(log.size(), 2u);
            EXPECT_EQ(log[log.size() - 2], "leave none");
            EXPECT_EQ(log.back(), "end interrupted");
            continue;
        }
        ASSERT_FALSE(log.empty());
        std::string last;
        for (const std::string& op : log)
            if (op == again || op == notSaved) last = op;
        EXPECT_EQ(last, c.lastNotice);
        // The keys at the notice never reach the program, even once the
        // window is large enough again.
        device.small = false;
        device.inputs.push_back(FakeDevice::Input{{}, true});
        EXPECT_TRUE(Polled(console).empty());
    }
}

// Keys typed ahead wait in order, up to the keyboard buffer's size; a window
// that gets too small drops them, and a window large enough again shows the
// whole screen and takes keys again.
TEST(LiveConsoleTest, KeysTypedAheadAndAResize) {
    FakeDevice device;
    LiveConsole console(device);
    console.SetUnsavedQuery(NothingUnsaved);
    console.Present(Blank(), false);
    EXPECT_EQ(device.Take(), (std::vector<std::string>{"clear", "flush 2000"}));

    std::vector<int> typed;
    for (int k = 0; k < 40; ++k) typed.push_back('a' + k % 26);
    device.Type(typed);
    const std::vector<int> kept(typed.begin(), typed.begin() + LiveConsole::MAX_QUEUED_KEYS);
    EXPECT_EQ(Polled(console), kept);
    device.Type({256 + 72});
    EXPECT_EQ(Polled(console), std::vector<int>{256 + 72});

    // Typed ahead, then the window is too small: the keys go with the screen,
    // and those typed at the notice are not kept either.
    device.Type({'1', '2'});
    int key = 0;
    EXPECT_TRUE(console.PollKey(key));
    EXPECT_EQ(key, '1');
    device.small = true;
    device.columns = 70;
    console.Present(Blank(), false);
    EXPECT_EQ(device.Take().front(), "blank");
    device.inputs.push_back(FakeDevice::Input{{'3'}, true});
    EXPECT_FALSE(console.PollKey(key));
    const std::vector<std::string> log = device.Take();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "read resize");
    EXPECT_EQ(log[1], "blank");
    EXPECT_FALSE(console.PollKey(key));

    // Large enough again: everything is sent first, then the keys typed from
    // now on come through.
    device.small = false;
    device.columns = 80;
    device.inputs.push_back(FakeDevice::Input{{'4'}, true});
    EXPECT_EQ(Polled(console), std::vector<int>{'4'});
    EXPECT_EQ(device.Take(), (std::vector<std::string>{"read resize", "clear", "flush 2000"}));
}

// Work that never asks for keys shows at most once per interval, looked at
// every 256 changes; a key asked for shows a changed screen once the
// interval has passed, and a wait for a key shows it at once.
TEST(LiveConsoleTest, ScreenShownAtABoundedRate) {
    FakeDevice device;
    LiveConsole console(device);
    con::UseBackend(nullptr);
    con::ResetScreen(0x07);
    console.Present(con::Screen(), false);
    device.Take();
    con::GotoXY(5, 4);
    con::PutChar('X');
    for (int i = 0; i < 512; ++i) console.Touched(con::Screen());
    EXPECT_TRUE(device.Take().empty()) << "within the interval";
    device.now += 25'000'000;
    for (int i = 0; i < 255; ++i) console.Touched(con::Screen());
    EXPECT_TRUE(device.Take().empty()) << "not yet the 256th change";
    console.Touched(con::Screen());
    EXPECT_EQ(device.Take(), std::vector<std::string>{"flush 1"});

    con::PutChar('Y');
    console.Touched(con::Screen());
    int key = 0;
    device.now += 24'000'000;
    EXPECT_FALSE(console.PollKey(key));
    EXPECT_TRUE(device.Take().empty()) << "within the interval";
    device.now += 1'000'000;
    device.Type({'k'});
    EXPECT_TRUE(console.PollKey(key));
    EXPECT_EQ(key, 'k');
    EXPECT_EQ(device.Take(), std::vector<std::string>{"flush 1"});
    EXPECT_FALSE(console.PollKey(key));
    EXPECT_TRUE(device.Take().empty()) << "nothing left to show";

    con::PutChar('Z');
    device.Type({'w'});
    EXPECT_EQ(console.WaitKey(con::Screen()), 'w');
    EXPECT_EQ(device.Take(), std::vector<std::string>{"flush 1"});
    con::ResetScreen(0x07);
}

// At the end the last screen stays where the window can show it; where the
// program's own screen is the one that stays, it is shown whole first.
TEST(LiveConsoleTest, LastScreenLeftWhereTheWindowShowsIt) {
    struct Case {
        bool small, stays;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {false, false, {"leave last"}},
        {true, false, {"leave none"}},
        {false, true, {"clear", "flush 2000", "leave last"}},
        {true, true, {"leave none"}},
    };
    for (const Case& c : cases) {
        FakeDevice device;
        device.stays = c.stays;
        LiveConsole console(device);
        console.Present(Blank(), false);
        device.small = c.small;
        device.Take();
        console.Finish(Blank());
        EXPECT_EQ(device.Take(), c.expected) << "small " << c.small << ", stays " << c.stays;
        // Given back: nothing more is sent.
        console.Present(Blank(), true);
        EXPECT_TRUE(device.Take().empty());
    }
}

}  // namespace
