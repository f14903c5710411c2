#include "platform/resultfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace con {

ResultFileStatus WriteResultFile(const char* path, const char* data, size_t size) {
    int fd = -1;
    do {
        // Opening never waits for the reader of a named pipe.
        fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return RESULT_OPEN_FAILED;
    // Only a regular file is the result file: a pipe, a device or a socket in
    // its place is a file that cannot be opened.
    struct stat info {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        close(fd);
        return RESULT_OPEN_FAILED;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return RESULT_WRITE_FAILED;
        }
        done += static_cast<size_t>(n);
    }
    // A close that fails may have lost what the system still held back.
    if (close(fd) < 0 && errno != EINTR) return RESULT_CLOSE_FAILED;
    return RESULT_OK;
}

}  // namespace con
