// The file module's part that every system shares, over a few primitives
// that each system gives (files.cpp for POSIX, fileswin.cpp for Windows):
// the read and write loops with their injected faults, a file's block and
// head read to the end. Inside platform/ only; the program uses files.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files.h"

namespace files::io {

// An open file: a descriptor on POSIX, a HANDLE on Windows.
#ifdef _WIN32
using Handle = void*;
#else
using Handle = int;
#endif

// ---- each system's primitives ----

// Reads up to size bytes: how many came, 0 at the end (of a pipe too, once
// its writer has closed it), -1 with errno at an error. An interrupted read
// is tried again.
long ReadSome(Handle h, uint8_t* buffer, size_t size);
// Writes up to size bytes: how many went, -1 with errno at an error.
long WriteSome(Handle h, const uint8_t* data, size_t size);
// Closes h; false when the system reports a failure (the handle is gone
// either way).
bool CloseOs(Handle h);
// Ends the program part way through a write, as FAULT_KILL or FAULT_SIGNAL
// (with sig) asks.
void EndPartWay(Fault fault, int sig);

// ---- shared, above them ----

// The fault injected now.
Fault Injected();
// How many bytes the next read or write may move, after the injected faults:
// 0 means the step fails here.
size_t Allowed(Fault fault, size_t done, size_t want);
// Reads up to limit bytes into buffer until the end of the file; got is what
// came. False (errno set) when reading stopped with an error: a pipe opened
// not to wait whose writer has not written too (EAGAIN).
bool ReadInto(Handle h, uint8_t* buffer, size_t limit, size_t& got);
// Reads the first limit bytes of h into out; closeIt: h is ours to close, and
// a failed close is reported.
Result ReadHandle(Handle h, size_t limit, std::vector<uint8_t>& out, bool closeIt);
// Writes all of data; false (errno set) at the first failure.
bool WriteAll(Handle h, const uint8_t* data, size_t size);
// Reads exactly size bytes of an open regular file, as ReadBlock tells; h is
// closed.
Result ReadBlockFrom(Handle h, void* buffer, size_t size, bool* longer);

}  // namespace files::io
