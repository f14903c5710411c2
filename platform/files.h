// Files as the program uses them: a file read in one piece, and a file
// replaced in one piece so that a failed or interrupted write never leaves a
// half-written file in place of the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace con {

enum FileResult {
    FILE_OK,
    FILE_MISSING,        // not there
    FILE_READ_FAILED,    // reading stopped with an error; out holds what came
    FILE_CLOSE_FAILED,   // read whole, or written whole, but not closed cleanly
    FILE_CREATE_FAILED,  // the new file could not be created
    FILE_WRITE_FAILED,   // the new content was not written whole
};

// Reads the file's first `limit` bytes (fewer when it is shorter) into out.
// The file is always closed before this returns.
FileResult ReadFileHead(const char* name, size_t limit, std::vector<uint8_t>& out);

// Writes data to `name`. Wherever it can, atomically: to a new file beside
// `name`, renamed over it once it is whole and on the disk, so that on any
// failure the old file stays as it was and the new one is removed. An existing
// file keeps its permission bits; a new one gets those of a plain create.
// Where that cannot be done the file is written in place, as a plain "create
// or truncate" would (truncate, write, fsync): a symbolic link is written
// through by its own name, a file with several hard links stays one file, and
// a file the user may write in a folder where no new file can be made is
// written where it stands. A failure part way through an in-place write
// leaves the file truncated to what was written.
FileResult ReplaceFile(const char* name, const uint8_t* data, size_t size);

// For the tests: make one step of the file operations fail until reset.
enum FileFault {
    FAULT_NONE,
    FAULT_READ,        // reading fails after `afterBytes` bytes
    FAULT_READ_CLOSE,  // closing after reading fails
    FAULT_CREATE,      // the new file cannot be created, nor the old one opened
    FAULT_WRITE,       // writing fails after `afterBytes` bytes (disk full)
    FAULT_SYNC,        // flushing the new file to the disk fails
    FAULT_CLOSE,       // closing the new file fails
    FAULT_RENAME,      // putting the new file in place fails
    FAULT_KILL,        // the process dies after `afterBytes` bytes are written
    FAULT_TEMP,        // no temporary file can be made (a folder that may not be written)
};
void InjectFileFault(FileFault fault, size_t afterBytes = 0);

}  // namespace con
