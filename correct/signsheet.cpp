#include "correct/signsheet.h"

#include "correct/tally.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "rows/grid.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace correct {

namespace {

void PutNumberAt(int x, int y, int value) {
    con::GotoXY(x, y);
    ui::PutNumber(value);
}

}  // namespace

rows::Sign SignOfKey(ui::Key key) {
    // A function key's code lies above the characters: never a sign.
    const int code = ui::Code(key);
    return code >= 0 && code < 128 ? rows::SignOfLetter(static_cast<char>(code)) : rows::SIGN_NONE;
}

void PlaceSheetCursor(const SheetCursor& cursor) {
    con::GotoXY(rows::FrameColumn(cursor.column), rows::MatchLine(cursor.match));
}

bool SheetKey(SheetCursor& cursor, ui::Key key, rows::Sign* const columns[]) {
    switch (key) {
        case ui::Key::UP:
            if (cursor.match > 0) --cursor.match;
            return false;
        case ui::Key::DOWN:
            if (cursor.match < rows::MATCH_COUNT - 1) ++cursor.match;
            return false;
        case ui::Key::LEFT:
            if (cursor.column > 0) --cursor.column;
            return false;
        case ui::Key::RIGHT:
            if (cursor.column < cursor.columnCount - 1) ++cursor.column;
            return false;
        default: break;
    }
    const rows::Sign sign = SignOfKey(key);
    if (sign == rows::SIGN_NONE) return false;
    columns[cursor.column][cursor.match] = sign;
    DrawSignColumn(cursor.column, columns[cursor.column]);
    return true;
}

void DrawSignColumn(int16_t c, const rows::Sign row[rows::MATCH_COUNT]) {
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        const char* text = nullptr;
        switch (row[m]) {
            case rows::SIGN_1: text = "1  "; break;
            case rows::SIGN_X: text = " X "; break;
            case rows::SIGN_2: text = "  2"; break;
            case rows::SIGN_ALL: text = "1X2"; break;
            default: break;  // empty cells keep whatever stands there
        }
        if (text == nullptr) continue;
        con::GotoXY(c * 6 + 7, rows::MatchLine(m));
        con::PutText(text);
    }
}

void ShowCorrectionCounts(const CorrectionCountsRecord& c) {
    ui::FillArea(40, 5, 79, 13, 15, 0);
    con::GotoXY(40, 5);
    con::PutText("Antal rätt:"_cp);
    PutNumberAt(55, 5, c.lowRight);
    PutNumberAt(60, 5, 10);
    PutNumberAt(65, 5, 11);
    PutNumberAt(70, 5, 12);
    PutNumberAt(75, 5, 13);
    con::GotoXY(40, 7);
    con::PutText("Antal rader:");
    PutNumberAt(55, 7, c.lowRows);
    PutNumberAt(60, 7, c.rows10);
    PutNumberAt(65, 7, c.rows11);
    PutNumberAt(70, 7, c.rows12);
    PutNumberAt(75, 7, c.rows13);
}

ui::Key ShowRightPerRowPage(const int16_t counts[rows::ROWS_PER_PAGE], int16_t first, int16_t total) {
    ui::FillArea(21, 12, 79, 15, 15, 0);
    int n = total - first;
    if (n > rows::ROWS_PER_PAGE) n = rows::ROWS_PER_PAGE;
    con::GotoXY(21, 12);
    con::PutText("Radnummer:");
    for (int k = 0; k < n; ++k) PutNumberAt(32 + 4 * k, 12, first + k + 1);
    con::GotoXY(21, 14);
    con::PutText("Antal rätt:"_cp);
    for (int k = 0; k < n; ++k) PutNumberAt(32 + 4 * k, 14, counts[k]);
    const ui::Key key = ui::ShowStatus(1, "Tryck på tangent för nästa sidas resultat..."_cp, true);
    ui::FillArea(21, 12, 79, 15, 15, 0);
    return key;
}

void ListRightPerRow(int total, int16_t (*rightOf)(const void* context, int row), const void* context) {
    int16_t counts[rows::ROWS_PER_PAGE] = {};
    for (int r = 0; r < total; ++r) {
        counts[r % rows::ROWS_PER_PAGE] = rightOf(context, r);
        if (r % rows::ROWS_PER_PAGE == rows::ROWS_PER_PAGE - 1 || r == total - 1) {
            const ui::Key key =
                ShowRightPerRowPage(counts, static_cast<int16_t>(r / rows::ROWS_PER_PAGE * rows::ROWS_PER_PAGE),
                                    static_cast<int16_t>(total));
            if (key == ui::Key::ESC) return;
        }
    }
}

}  // namespace correct
