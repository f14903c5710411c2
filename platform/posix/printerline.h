// The printer's line on POSIX (see platform/os.h): a descriptor that never
// blocks, and the command that reads its other end. Inside platform/posix/.
#pragma once

#include <sys/types.h>

namespace os {

struct PrinterLine {
    int fd = -1;
    pid_t child = -1;  // the command, -1 for a file or device
};

}  // namespace os
