// The terminal's calls (platform/terminal.h) on every system: the live
// console over the system's own device. Built into the program only, never
// into the tests, which run on the headless console. Uses the live console
// and the device's primitives.
#include "platform/terminal.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/consoledevice.h"
#include "platform/liveconsole.h"

namespace con {
namespace {

// The one console of the process, made on first use so that the device it
// holds is there; static, so that it outlives every use.
LiveConsole& Current() {
    static LiveConsole Console(os::SystemConsole());
    return Console;
}

void RestoreAtExit() { os::SystemConsole().Restore(); }

}  // namespace

Backend* StartTerminal() {
    LiveConsole& console = Current();
    if (!console.Start()) return nullptr;
    static bool AtExitSet = false;
    if (!AtExitSet) AtExitSet = std::atexit(RestoreAtExit) == 0;
    return &console;
}

void StopTerminal() { Current().Finish(Screen()); }

void SetUnsavedQuery(bool (*unsaved)()) { Current().SetUnsavedQuery(unsaved); }

}  // namespace con
