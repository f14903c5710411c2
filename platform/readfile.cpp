#include "platform/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace con {

std::FILE* OpenRegularFile(const char* path) {
    int fd = -1;
    do {
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat info {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        close(fd);
        errno = ENOENT;
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr) close(fd);
    return f;
}

ReadBlockResult ReadFileBlock(const char* path, void* buffer, size_t size) {
    std::FILE* f = OpenRegularFile(path);
    if (f == nullptr) return READ_CANNOT_OPEN;
    const size_t got = std::fread(buffer, 1, size, f);
    const bool closed = std::fclose(f) == 0;
    if (got != size) return READ_SHORT;
    if (!closed) return READ_CLOSE_FAILED;
    return READ_OK;
}

}  // namespace con
