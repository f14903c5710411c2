// The seam between what every system shares and what each system gives: the
// few primitives that differ between POSIX, Windows and the browser. Each
// system's own folder implements them (platform/posix/, platform/windows/,
// platform/web/); the files of platform/ itself are written once above
// them and include no system header. Inside platform/ only.
#pragma once

namespace os {

// ---- files ----

// ---- the ending signals and the console's events ----

// ---- the printer and other processes ----

// ---- the console ----

}  // namespace os
