// The result file: written whole by each file output, replacing what was there.
#pragma once

#include <cstddef>

namespace con {

enum ResultFileStatus {
    RESULT_OK = 0,
    RESULT_OPEN_FAILED = 1,   // could not be created or truncated, or is not a regular file
    RESULT_WRITE_FAILED = 2,  // not every byte was written
    RESULT_CLOSE_FAILED = 3,
};

// Writes size bytes (already in their final form) to the file at path,
// truncating it first. The descriptor is closed before this returns.
ResultFileStatus WriteResultFile(const char* path, const char* data, size_t size);

}  // namespace con
