// The backend of a real screen device: what the terminal and the Windows
// console share, written once above their primitives (platform/consoledevice.h).
// The keys typed ahead, the notice shown while the window is too small (and
// Ctrl-C at it), the rate at which the screen is shown during long work, the
// difference sent to the device (platform/screenpaint.h), a resize, and the
// ways out of the program. Uses the backend interface, the screen painter, the
// console's screen model and the signal module's last words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/backend.h"
#include "platform/consoledevice.h"
#include "platform/screenpaint.h"

namespace con {

class LiveConsole final : public Backend {
public:
    explicit LiveConsole(os::ConsoleDevice& device) : device_(device) {}

    // ---- Backend ----
    bool PollKey(int& key) override;
    int WaitKey(const ScreenState& screen) override;
    void Present(const ScreenState& screen, bool force) override;
    void Touched(const ScreenState& screen) override;
    int64_t Seconds() override;
    int VideoMode() override { return 3; }
    [[noreturn]] void Exit(int status, const ScreenState& screen) override;

    // Opens the device with a fresh screen; false (with the device's message
    // on standard error) when it cannot be used.
    bool Start();
    // A normal end: the device given back with the last screen left visible
    // where the window can show it.
    void Finish(const ScreenState& last);
    // Asked at the notice: true when leaving would lose something; Ctrl-C
    // then has to be pressed twice.
    void SetUnsavedQuery(bool (*unsaved)()) { unsaved_ = unsaved; }

    // Keys typed ahead are kept up to this many, as a keyboard buffer would.
    static constexpr size_t MAX_QUEUED_KEYS = 32;

private:
    bool Unsaved() const { return unsaved_ != nullptr && unsaved_(); }
    void ShowTooSmall();
    void NoticeKey(int key);
    void Queue(int key);
    void Read(bool wait);
    bool TakeKey(int& key);
    [[noreturn]] void QuitFromNotice();
    [[noreturn]] void LostDevice();

    os::ConsoleDevice& device_;
    ScreenPainter painter_;
    std::deque<int> keys_;
    std::vector<int> read_;  // keys just read, not yet queued
    bool (*unsaved_)() = nullptr;
    // Ctrl-C was pressed once at the notice while something is unsaved: a
    // second one leaves.
    bool quitAsked_ = false;
    bool tooSmall_ = false;  // the notice is shown
    bool dirty_ = false;     // the screen changed since it was last shown
    unsigned touches_ = 0;
    int64_t lastPresentNs_ = 0;
};

}  // namespace con
