// The folder part of a path, on every system. Uses the system's primitives
// (platform/os.h).
#include "platform/process.h"
#include "platform/os.h"

namespace con {

std::string FolderOf(const char* path) {
    if (path == nullptr) return std::string();
    const std::string text = path;
    const size_t at = text.find_last_of(os::PathSeparators());
    return at != std::string::npos ? text.substr(0, at + 1) : std::string();
}

}  // namespace con
