// The row file "play1.pl1" in the current directory: the settings block and
// the rows in use, read at start and written at exit when the user agrees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

constexpr const char* ROW_FILE_NAME = "play1.pl1";
constexpr int ROW_FILE_ROW_SIZE = 26;  // 13 cells of 2 bytes

void LoadRowFile();
void SaveRowFile();
void AskSaveOnExit();

// The file's content as read: checked whole first, then taken into the
// settings and the rows. A short or damaged content ends the program with
// system error 10 before anything is taken; bytes after the last row are not
// looked at.
void LoadRowFileContent(const uint8_t* data, size_t size);
// What a save writes: the settings block, then rows 0 .. RowCount - 1.
std::vector<uint8_t> RowFileContent();

// The start-up load without the error box, for work done without the screen.
enum RowFileState {
    ROW_FILE_LOADED,    // checked whole and taken
    ROW_FILE_ABSENT,    // not there: the settings and rows stay as they are
    ROW_FILE_DAMAGED,   // unreadable, short or out of range: nothing taken (system error 10)
    ROW_FILE_UNCLOSED,  // read but not closed cleanly: nothing taken (system error 11)
};
// Reads play1.pl1 with exactly the checks of LoadRowFile. When the file is not
// taken and problem is given, problem says why in a few words.
RowFileState ReadRowFile(std::string* problem = nullptr);
// The save of SaveRowFile, reporting instead of ending the program: on any
// failure the previous file stays as it was.
files::Result WriteRowFile();
