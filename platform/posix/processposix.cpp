// Where the running program is. Uses the operating system only; the
// installed path comes from the build (RADLOT_INSTALLED_PATH).
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/os.h"
#include "platform/process.h"

namespace con {

std::string SelfPathFrom(const char* selfLink, const char* argv0, const char* installed) {
    char buffer[PATH_MAX];
    if (selfLink != nullptr) {
        const ssize_t n = readlink(selfLink, buffer, sizeof buffer - 1);
        if (n > 0) return std::string(buffer, static_cast<size_t>(n));
    }
    // Started by a path (./radlot, /usr/bin/radlot): the file it names, links
    // resolved, so that a link on the PATH leads to the program's own folder.
    if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) {
        if (realpath(argv0, buffer) != nullptr) return buffer;
        return argv0;
    }
    // Found on the PATH: the installed program, when it is there.
    if (installed != nullptr && installed[0] != '\0' && access(installed, X_OK) == 0) return installed;
    return argv0 != nullptr ? std::string(argv0) : std::string();
}

void UseUtf8(int&, char**&) {}

std::string SelfPath(const char* argv0) {
#ifdef RADLOT_INSTALLED_PATH
    const char* installed = RADLOT_INSTALLED_PATH;
#else
    const char* installed = nullptr;
#endif
    return SelfPathFrom("/proc/self/exe", argv0, installed);
}

}  // namespace con

namespace os {

bool EnvironmentValue(const char* name, std::string& value) {
    const char* v = std::getenv(name);
    if (v == nullptr) return false;
    value = v;
    return true;
}

}  // namespace os
