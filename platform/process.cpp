// The folder part of a path, on every system.
#include "platform/process.h"

#include "platform/files.h"

namespace con {

std::string FolderOf(const char* path) {
    if (path == nullptr) return std::string();
    const std::string text = path;
    const size_t at = text.find_last_of(files::FOLDER_SEPARATORS);
    return at != std::string::npos ? text.substr(0, at + 1) : std::string();
}

}  // namespace con
