#include "correct/correct.h"


#include "platform/console.h"
#include "platform/cp437.h"
#include "rows/grid.h"
#include "rows/rowtable.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

Sign ResultRow[MATCH_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
CorrectionCountsRecord CorrectionCounts = {};

namespace {

const char* const kOwnPrompt = "Flytta markören, tryck '1','X' eller '2'.  F1:Rätt/rad  ESC:Avbryt"_cp;

void PutNumberAt(int x, int y, int value) {
    con::GotoXY(x, y);
    PutNumber(value);
}

// The rows that exist: never past the table, whatever RowCount says.
int OwnRowCount() {
    if (RowCount < 0) return 0;
    return RowCount > MAX_ROWS ? MAX_ROWS : RowCount;
}

int16_t OwnRight(int row, const Sign result[MATCH_COUNT]) {
    int16_t right = 0;
    for (int m = 0; m < MATCH_COUNT; ++m)
        if (Cell(row, m) == result[m]) ++right;  // an empty cell never equals a result sign
    return right;
}

}  // namespace

void CorrectSystem() {
    ClearWorkArea();
    DimMenuBar();
    ShowStatus(1, "Rätta eget system eller R-system (E/R)?"_cp, 0);
    // The question has no way out: only E or R answers it.
    const int key = WaitForLetter('e', 'r');
    ClearStatusLine();
    if (key == 'e')
        CorrectOwnSystem();
    else
        CorrectReducedSystem();
    RestoreMenuBar();
}

Sign SignOfKey(int key) {
    switch (key) {
        case '1':
            return SIGN_1;
        case 'X':
        case 'x':
            return SIGN_X;
        case '2':
            return SIGN_2;
        default:
            return SIGN_NONE;
    }
}

void CorrectOwnSystem() {
    DrawRowFrame(6, 15);
    DrawSignColumn(0, ResultRow);
    ShowStatus(1, kOwnPrompt, 0);
    int16_t m = 0;
    bool stale = true;
    for (;;) {
        if (stale) {
            CorrectOwnRows(ResultRow);
            ShowCorrectionCounts();
            ShowAverageOdds(ResultRow);
            stale = false;
        }
        con::GotoXY(6, MatchLine(m));
        const int key = WaitForKey();
        const Sign sign = SignOfKey(key);
        switch (key) {
            case KEY_UP:
                if (m > 0) --m;
                break;
            case KEY_DOWN:
                if (m < MATCH_COUNT - 1) ++m;
                break;
            case KEY_F1:
                ListOwnRightPerRow(ResultRow);
                ShowStatus(1, kOwnPrompt, 0);
                break;
            default:
                break;
        }
        if (key == KEY_ESC) break;
        if (sign != SIGN_NONE) {
            ResultRow[m] = sign;
            stale = true;
            DrawSignColumn(0, ResultRow);
        }
    }
    ClearStatusLine();
    ClearWorkArea();
}

void ResetCorrectionCounts() { CorrectionCounts = CorrectionCountsRecord{}; }

void TallyRight(int16_t right) {
    CorrectionCountsRecord& c = CorrectionCounts;
    switch (right) {
        case 13:
            ++c.rows13;
            return;
        case 12:
            ++c.rows12;
            return;
        case 11:
            ++c.rows11;
            return;
        case 10:
            ++c.rows10;
            return;
        default:
            break;
    }
    if (right > c.lowRight) {
        c.lowRight = right;
        c.lowRows = 1;
    } else if (right == c.lowRight) {
        ++c.lowRows;
    }
}

void CorrectOwnRows(const Sign result[MATCH_COUNT]) {
    ResetCorrectionCounts();
    const int rows = OwnRowCount();
    for (int r = 0; r < rows; ++r) TallyRight(OwnRight(r, result));
}

void DrawSignColumn(int16_t c, const Sign row[MATCH_COUNT]) {
    for (int m = 0; m < MATCH_COUNT; ++m) {
        const char* text = nullptr;
        switch (row[m]) {
            case SIGN_1:
                text = "1  ";
                break;
            case SIGN_X:
                text = " X ";
                break;
            case SIGN_2:
                text = "  2";
                break;
            case SIGN_ALL:
                text = "1X2";
                break;
            default:
                break;  // empty cells keep whatever stands there
        }
        if (text == nullptr) continue;
        con::GotoXY(c * 6 + 7, MatchLine(m));
        con::PutText(text);
    }
}

void ShowCorrectionCounts() {
    FillArea(40, 5, 79, 13, 15, 0);
    const CorrectionCountsRecord& c = CorrectionCounts;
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

int16_t AverageOdds(const Sign result[MATCH_COUNT]) {
    int sum = 0;
    for (int m = 0; m < MATCH_COUNT; ++m) {
        const Sign s = result[m];
        if (s >= SIGN_1 && s <= SIGN_2) sum += MatchOdds[m][s];
    }
    return static_cast<int16_t>(sum / MATCH_COUNT);
}

void ShowAverageOdds(const Sign result[MATCH_COUNT]) {
    const int16_t average = AverageOdds(result);
    con::GotoXY(40, 9);
    con::PutText("Genomsnittsodds: ");
    PutNumber(average / 10);
    con::PutChar('.');
    PutNumber(average % 10);
    con::PutText("% ");
}

void ListOwnRightPerRow(const Sign result[MATCH_COUNT]) {
    int16_t counts[ROWS_PER_PAGE] = {};
    const int rows = OwnRowCount();
    for (int r = 0; r < rows; ++r) {
        counts[r % ROWS_PER_PAGE] = OwnRight(r, result);
        if (r % ROWS_PER_PAGE == ROWS_PER_PAGE - 1 || r == rows - 1) {
            const int key = ShowRightPerRowPage(counts, static_cast<int16_t>(r / ROWS_PER_PAGE * ROWS_PER_PAGE),
                                                static_cast<int16_t>(rows));
            if (key == KEY_ESC) return;
        }
    }
}

int ShowRightPerRowPage(const int16_t counts[ROWS_PER_PAGE], int16_t first, int16_t total) {
    FillArea(21, 12, 79, 15, 15, 0);
    int n = total - first;
    if (n > ROWS_PER_PAGE) n = ROWS_PER_PAGE;
    con::GotoXY(21, 12);
    con::PutText("Radnummer:");
    for (int k = 0; k < n; ++k) PutNumberAt(32 + 4 * k, 12, first + k + 1);
    con::GotoXY(21, 14);
    con::PutText("Antal rätt:"_cp);
    for (int k = 0; k < n; ++k) PutNumberAt(32 + 4 * k, 14, counts[k]);
    const int key = ShowStatus(1, "Tryck på tangent för nästa sidas resultat..."_cp, 1);
    FillArea(21, 12, 79, 15, 15, 0);
    return key;
}
