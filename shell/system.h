// Start-up and shut-down, the system-error box, the cursor shape and the flags
// the whole program shares.
#pragma once

#include <cstdint>
#include <string>

extern int16_t QuitRequested;
extern int16_t DataChanged;
extern int16_t CriticalErrorFlag;
// The program's own directory with its trailing '/', any length.
extern std::string ProgramDir;

enum CursorMode : int16_t {
    CURSOR_SAVE = 0,
    CURSOR_NORMAL = 1,
    CURSOR_HIDDEN = 2,
    CURSOR_PREVIOUS = 4,
};

void CheckVideoMode();
void SetCursorShape(int16_t mode);
// path: the running program's own path; ProgramDir becomes its directory with
// a trailing '/', or empty when the path has no directory part.
void SetProgramDir(const char* path);
// Set and take away CriticalErrorHandler as the console's device-error hook.
void InstallCriticalErrorHandler();
void RemoveCriticalErrorHandler();
// A device operation of ours failed: the program goes on, the flag tells.
void CriticalErrorHandler();
void DrawMainFrame();
[[noreturn]] void SystemError(int16_t number);
void ShowSignOff(int16_t changed);
void RestoreScreen();

// The whole run: start-up, the command loop and the shut-down. selfPath is the
// program's own path (the running executable).
void RunProgram(const char* selfPath);
// Puts every value that lives for a run back to its state before start-up.
void ResetRunState();
