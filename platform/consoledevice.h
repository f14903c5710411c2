// The console's primitives: what a real screen device (a terminal through
// curses, a Windows console) gives the live console (platform/liveconsole.h),
// which holds the logic they share. An object rather than free functions,
// since each system keeps a device's state of its own (a curses screen,
// console handles) and the tests put a recording one in its place. Each
// system's folder has its one device (platform/posix/, platform/windows/).
// Uses only the screen's shared types and the paint sink.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/screenpaint.h"
#include "platform/screenstate.h"

namespace os {

// What a device read besides keys.
struct ConsoleInput {
    bool resized = false;  // the window's size changed (the device has taken it)
    bool lost = false;     // the device is gone (a hung-up terminal, a closed console)
};

// Why the process ends from the console.
enum class ConsoleEnd {
    INTERRUPTED,  // Ctrl-C at the too-small notice
    LOST,         // the device is gone
};

// The cells, cursor and clears the screen painter finds to send come in as a
// PaintSink; the rest is below. Nothing here calls back into the live
// console.
class ConsoleDevice : public con::PaintSink {
public:
    // Takes the device into the program's mode; false (with a message on
    // standard error) when it cannot be used.
    virtual bool Open() = 0;
    // True from Open until the device is given back (which a signal or a
    // console event may do from outside).
    virtual bool Active() const = 0;
    // Gives the device back, with `last` (when not null) left visible as the
    // last screen; safe to call more than once.
    virtual void Leave(const con::ScreenState* last) = 0;
    // Gives the device's modes back; safe to call more than once, at exit.
    virtual void Restore() = 0;
    // The program's own screen stays after the end (it is not put away for
    // the user's): the last screen is shown in it whole before Leave.
    virtual bool ScreenStays() const { return false; }
    // Ends the process, the device already given back.
    [[noreturn]] virtual void End(ConsoleEnd why) = 0;

    // The window as last told: its size, and whether it cannot show the
    // 80 x 25 screen.
    virtual void WindowSize(int& columns, int& lines) = 0;
    virtual bool TooSmall() const = 0;
    // The notice shown instead of the screen: the window blanked and the
    // cursor hidden, then lines of text at window positions (0-based), then
    // Flush. A text is no wider than the window.
    virtual void BlankWindow() = 0;
    virtual void WriteText(int line, int column, std::string_view text) = 0;
    // What the window is called in the notice ("terminal").
    virtual const char* WindowName() const = 0;

    // Reads what has come: keys (the program's codes, in order) appended to
    // `keys`, and a resize or the end of the device. wait: blocks until
    // something comes (or the wait is interrupted); otherwise never blocks,
    // and may look at the device less often than it is asked.
    virtual ConsoleInput Read(bool wait, std::vector<int>& keys) = 0;

    // A monotonic clock, cheap to read, and how often the screen is shown at
    // most while the program works without waiting for a key.
    virtual int64_t NowNs() = 0;
    virtual int64_t PresentIntervalNs() const = 0;
};

// The system's own device (static: it outlives every use).
ConsoleDevice& SystemConsole();

}  // namespace os
