// The row file "play1.pl1" in the current directory: the settings block and
// the rows in use, read at start and written at exit when the user agrees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "rows/rowsystem.h"

namespace rows {

constexpr const char* ROW_FILE_NAME = "play1.pl1";
constexpr int ROW_FILE_ROW_SIZE = 26;  // 13 cells of 2 bytes
constexpr size_t ROW_FILE_MAX_SIZE = SETTINGS_BLOCK_SIZE + static_cast<size_t>(MAX_ROWS) * ROW_FILE_ROW_SIZE;

// The writers of play1.pl1 (the commands, the full-screen program's save, the
// taking of a recovery file) take turns on the lock file beside it: each holds
// the lock from its check of the file to the moment its new file is in place,
// and waits at most ROW_FILE_LOCK_WAIT_MS for its turn.
constexpr const char* ROW_FILE_LOCK_NAME = "play1.pl1.lock";
constexpr int ROW_FILE_LOCK_WAIT_MS = 5000;

void LoadRowFile(RowSystem& sys);
// Writes the system to play1.pl1 with the ending signals held back, so that a
// signal meanwhile leaves neither a temporary file nor an empty one; a
// failure ends the program with its system error. The caller holds the lock.
void SaveRowFile(const RowSystem& sys);

// Removes the temporary files that a writer killed part way through its
// replace of play1.pl1 left beside it. Only for a caller that holds the
// lock: every writer holds it while it replaces the file, so no live writer
// owns one then. Each writer does this when it gets its turn.
void ClearLeftTemps();

// What a save with the checks came to.
enum SaveOutcome {
    SAVE_DONE,     // written
    SAVE_CHANGED,  // play1.pl1 changed since this run read it, or another program held it
                   // open through the whole of the replace's wait: nothing written
    SAVE_BUSY,     // another writer held the lock for the whole wait: nothing written
    SAVE_NO_LOCK,  // no turn could be taken at all (errno tells why): nothing written
    SAVE_FAILED,   // the write failed (errno tells why): the previous file is kept
};
// The commands' save: the lock taken, then, with the ending signals held
// back, the check that play1.pl1 is still the file this run read or wrote
// last and the write, as one step no other writer comes between. When no
// turn could be had, lockOnFolder (when given) tells whether the folder was
// to be locked in place of a lock file that is not a regular file.
SaveOutcome SaveRowFileChecked(const RowSystem& sys, bool* lockOnFolder = nullptr);

// The file's content as read: checked whole first, then taken into the
// settings and the rows. A short or damaged content ends the program with
// system error 10 before anything is taken; bytes after the last row are not
// looked at.
void LoadRowFileContent(RowSystem& sys, const uint8_t* data, size_t size);
// What a save writes: the settings block, then rows 0 .. RowCount - 1.
std::vector<uint8_t> RowFileContent(const RowSystem& sys);
// The same into out (ROW_FILE_MAX_SIZE bytes), answering its size; allocates
// nothing, so that a signal handler may use it.
size_t PackRowFile(const RowSystem& sys, uint8_t* out);
// True when the content is a whole system the program can work with (the
// checks of the start-up load).
bool RowFileContentUsable(const uint8_t* data, size_t size);

// ---- the file as this run knows it ----

// True when play1.pl1 is there and is no longer the file this run read or
// wrote last: another program (another radlot, `radlot odds`) has replaced,
// written or made it since (in the browser, another tab of the page: the
// file is brought up to date with the browser's storage first).
bool RowFileChangedElsewhere();
// True when packed (as PackRowFile gives it) is what play1.pl1 held when it
// was read or written last (the defaults, when there was none); allocates
// nothing and is safe in a signal handler.
bool SystemAsInFile(const uint8_t* packed, size_t size);
// Forgets the file as read: as before the first read of the run.
void ForgetRowFile();

// The start-up load without the error box, for work done without the screen.
enum RowFileState {
    ROW_FILE_LOADED,    // checked whole and taken
    ROW_FILE_ABSENT,    // not there: the settings and rows stay as they are
    ROW_FILE_DAMAGED,   // unreadable, short or out of range: nothing taken (system error 10)
    ROW_FILE_UNCLOSED,  // read but not closed cleanly: nothing taken (system error 11)
};
// Reads play1.pl1 with exactly the checks of LoadRowFile. When the file is not
// taken and problem is given, problem says why in a few words.
RowFileState ReadRowFile(RowSystem& sys, std::string* problem = nullptr);
// The save of SaveRowFile, reporting instead of ending the program: on any
// failure the previous file stays as it was.
files::Result WriteRowFile(const RowSystem& sys);

}  // namespace rows
