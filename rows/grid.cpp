#include "rows/grid.h"

#include "platform/console.h"
#include "platform/cp437.h"
#include "rows/rowsystem.h"
#include "ui/screen.h"

namespace rows {

namespace {
constexpr const char* SIGN_LABELS[3] = {"'1' = ", "'X' = ", "'2' = "};
}  // namespace

void DrawRowsPage(const RowSystem& sys, int16_t row) {
    const int first = (row / ROWS_PER_PAGE) * ROWS_PER_PAGE;
    const int end = first + ROWS_PER_PAGE >= sys.RowCount ? sys.RowCount : first + ROWS_PER_PAGE;
    for (int i = first; i < end; ++i) {
        DrawRowFrame(FrameColumn(i), 15);
        DrawRow(sys, static_cast<int16_t>(i));
    }
    con::SetForeground(7);
    for (int j = 0; j < MATCH_COUNT; ++j) {
        if (j < ROWS_PER_PAGE) {
            con::GotoXY(j * 6 + 8, 3);
            ui::PutNumber(j + 1);
        }
        con::GotoXY(4 - j / 9, MatchLine(j));
        ui::PutNumber(j + 1);
    }
    con::SetForeground(15);
    con::GotoXY(78, 3);
    ui::PutNumber(row / ROWS_PER_PAGE + 1);
    DrawPageHints();
}

void DrawPageHints() {
    con::GotoXY(3, 22);
    con::PutText("PgUp:Föregående sida"_cp);
    con::GotoXY(64, 22);
    con::PutText("PgDn:Nästa sida"_cp);
}

void DrawRowFrame(int16_t x, uint8_t attr) {
    ui::DrawBox(x, 4, static_cast<int16_t>(x + 5), 8, attr, ui::SINGLE_BOX);
    ui::DrawBox(x, 8, static_cast<int16_t>(x + 5), 12, attr, ui::SINGLE_BOX);
    ui::DrawBox(x, 12, static_cast<int16_t>(x + 5), 16, attr, ui::SINGLE_BOX);
    ui::DrawBox(x, 16, static_cast<int16_t>(x + 5), 21, attr, ui::SINGLE_BOX);
    for (int16_t y : {8, 12, 16}) {
        con::GotoXY(x, y);
        ui::RepeatChar(195, 1, attr);
        con::GotoXY(x + 5, y);
        ui::RepeatChar(180, 1, attr);
    }
}

void DrawRow(const RowSystem& sys, int16_t row) {
    const int x = FrameColumn(row);
    for (int m = 0; m < MATCH_COUNT; ++m) {
        const Sign s = sys.Cell(row, m);
        if (s < SIGN_1 || s > SIGN_2) continue;  // empty: the screen keeps what it had
        con::GotoXY(x + 1, MatchLine(m));
        con::PutText("   ");
        con::GotoXY(x + 1 + s, MatchLine(m));
        con::PutChar(static_cast<uint8_t>(SIGN_LETTERS[s]));
    }
}

void ShowMatchOdds(const RowSystem& sys, int16_t match) {
    con::GotoXY(40, 24);
    con::ClearEol();
    for (int k = 0; k < 3; ++k) {
        con::PutText(SIGN_LABELS[k]);
        const int v = sys.MatchOdds[match][k];
        ui::PutNumber(v / 10);
        con::PutChar('.');
        ui::PutNumber(v % 10);
        con::PutText("% ");
    }
}

void ShowSignTargets(const RowSystem& sys) {
    con::GotoXY(1, 24);
    ui::RepeatChar(' ', 39, 15);
    con::GotoXY(1, 24);
    for (int k = 0; k < 3; ++k) {
        con::PutText(SIGN_LABELS[k]);
        ui::PutNumber(sys.SignTargets[k].Whole());
        if (sys.SignTargets[k].HasHalf()) con::PutText(".5");
        con::PutChar(241);
        ui::PutNumber(sys.SignTolerances[k]);
        con::PutText("  ");
    }
}

}  // namespace rows
