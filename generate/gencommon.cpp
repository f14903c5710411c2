#include "generate/gencommon.h"

#include "platform/console.h"
#include "rows/grid.h"
#include "shell/screen.h"

void ShowAcceptedRow(const GeneratorRun& run, int16_t row, int32_t draws) {
    if (!run.screen) return;
    if (row >= run.firstShown && row <= run.lastShown) DrawRow(row);
    con::GotoXY(55, 22);
    RepeatChar(' ', 24, 0x0F);
    con::GotoXY(55, 22);
    con::PutText("Dragningar = ");
    PutNumber(draws);
}
