// Reading one block from the start of a binary file: the reduced-system tables.
#pragma once

#include <cstddef>
#include <cstdio>

namespace con {

// Opens a file for reading as a binary stream, never waiting: a named pipe, a
// device or anything else that is not a regular file is taken as a file that
// cannot be opened (null), as is one that is missing or unreadable.
std::FILE* OpenRegularFile(const char* path);

enum ReadBlockResult {
    READ_OK = 0,
    READ_CANNOT_OPEN = 1,   // missing, unreadable, not a regular file, or the path is unusable
    READ_SHORT = 2,         // fewer than size bytes in the file
    READ_CLOSE_FAILED = 3,
};

// Reads exactly size bytes from offset 0 of the file at path into buffer
// (binary, no translation); bytes after them are never read.
ReadBlockResult ReadFileBlock(const char* path, void* buffer, size_t size);

}  // namespace con
