#include "shell/system.h"

#include <cstring>

#include "platform/console.h"
#include "platform/cp437.h"
#include "shell/commandloop.h"
#include "shell/screen.h"
#include "rows/rowtable.h"

int16_t QuitRequested = 0;
int16_t DataChanged = 0;
int16_t CriticalErrorFlag = 0;
std::string ProgramDir;

namespace {
struct Shape {
    uint8_t start;
    uint8_t end;
};
Shape g_initialShape{6, 7};
Shape g_lastShape{6, 7};
}  // namespace

void CheckVideoMode() {
    const int mode = con::VideoMode();
    if (mode == 0 || mode == 1) SystemError(0);
}

void SetCursorShape(int16_t mode) {
    Shape current{};
    con::GetCursorShape(current.start, current.end);
    const Shape previous = g_lastShape;
    g_lastShape = current;
    Shape chosen = current;
    switch (mode) {
        case CURSOR_SAVE:
            g_initialShape = current;
            break;
        case CURSOR_NORMAL:
            chosen = g_initialShape;
            break;
        case CURSOR_HIDDEN:
            chosen = Shape{0x20, 0};
            break;
        case CURSOR_PREVIOUS:
            chosen = previous;
            break;
        default:
            break;
    }
    con::SetCursorShape(chosen.start, chosen.end);
}

void SetProgramDir(const char* path) {
    ProgramDir.clear();
    if (path != nullptr) {
        const char* slash = std::strrchr(path, '/');
        if (slash != nullptr) ProgramDir.assign(path, static_cast<size_t>(slash - path) + 1);
    }
    InitRowsAndSettings();
}

void InstallCriticalErrorHandler() { con::SetDeviceErrorHook(CriticalErrorHandler); }
void RemoveCriticalErrorHandler() { con::SetDeviceErrorHook(nullptr); }

void CriticalErrorHandler() { CriticalErrorFlag = 1; }

void DrawMainFrame() {
    con::SetAttr(con::StartAttr());
    con::ClearScreen();
    con::SetBackground(2);
    con::GotoXY(1, 1);
    con::ClearEol();
    con::GotoXY(1, 25);
    con::ClearEol();
    DrawBox(1, 2, 80, 23, 0x0B);
    con::SetAttr(0x0F);
}

void SystemError(int16_t number) {
    SetCursorShape(CURSOR_NORMAL);
    FillArea(25, 10, 55, 16, 15, 4);
    DrawBox(25, 10, 55, 16, 0x47);
    con::SetAttr(0x4F);
    con::GotoXY(30, 12);
    con::PutText("VIKSUND-DATATJÄNSTER"_cp);
    con::GotoXY(33, 13);
    con::PutText("GRUNDA Ver 2.0");
    con::GotoXY(30, 14);
    con::PutText("Systemfel nummer ");
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", number);
    con::PutText(digits);
    con::GotoXY(1, 25);
    RepeatChar(' ', 80, 0x07);
    con::GotoXY(1, 25);
    con::ExitProgram(1);
}

void ShowSignOff(int16_t changed) {
    FillArea(25, 10, 54, 15, 15, 2);
    DrawBox(25, 10, 54, 15, 0x28);
    con::SetAttr(0x2F);
    con::GotoXY(30, 12);
    con::PutText("VIKSUND-DATATJÄNSTER"_cp);
    con::GotoXY(33, 13);
    con::PutText("RADLOT Ver 1.0");
    if (changed != 0) {
        con::GotoXY(27, 14);
        con::PutText("Glöm inte att göra backup."_cp);
    }
}

void RestoreScreen() {
    SetCursorShape(CURSOR_NORMAL);
    con::SetAttr(0x07);
    con::GotoXY(1, 25);
    con::ClearEol();
    con::GotoXY(1, 24);
}

void RunProgram(const char* selfPath) {
    CheckVideoMode();
    SetCursorShape(CURSOR_SAVE);
    SetProgramDir(selfPath);
    InstallCriticalErrorHandler();
    DrawMainFrame();
    CommandLoop();
    ShowSignOff(DataChanged);
    RestoreScreen();
    RemoveCriticalErrorHandler();
    con::Flush();
}
