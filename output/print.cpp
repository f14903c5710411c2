#include "output/print.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "output/escp.h"
#include "output/player.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/signals.h"
#include "rows/grid.h"
#include "rows/rowsystem.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/session.h"

namespace output {

namespace {

// The coupon's geometry on the printer. Down the paper a distance is a line
// spacing of n/360 inch times a number of lines; across, a character takes
// n/120 inch more than its width, and a margin counts the columns of the
// typeface in force (elite condensed for the boxes, pica for the rest).
constexpr uint8_t MATCH_LINE_LEAD = 21;  // before a match line's first box
constexpr uint8_t BOX_PITCH = 17;        // before the 1 and the X box of a row
// Before the 2 box, which also sets where the next row's boxes begin: even
// and odd rows take 20 and 21 in turn, which keeps every row on its boxes.
constexpr uint8_t ROW_STEP_EVEN = 20;
constexpr uint8_t ROW_STEP_ODD = 21;
constexpr uint8_t MATCH_LINE_SPACING = 0x40;   // from one match line to the next
constexpr uint8_t CROSSES_MARGIN = 18;         // the first block's boxes, the crosses
constexpr uint8_t SIGNS_MARGIN = 17;           // the second block's boxes, the signs
constexpr uint8_t JOKER_YES_MARGIN = 9;        // the Joker's X when it is played
constexpr uint8_t JOKER_NO_MARGIN = 12;        // and when it is not
constexpr uint8_t PLAYER_MARGIN = 25;          // the name, address, postcode and town
constexpr uint8_t PLAYER_LINE_SPACING = 0x58;  // between the player's lines
constexpr uint8_t TEXT_SPACE = 7;              // the player's text
constexpr uint8_t POSTCODE_SPACE = 15;         // the postcode, spaced wider
// The result file writes the same places in blanks.
constexpr int JOKER_YES_BLANKS = 10;
constexpr int JOKER_NO_BLANKS = 15;
constexpr int PLAYER_BLANKS = 30;

// Open for one coupon only.
con::PrinterTarget* PrinterStream = nullptr;
// The result file's text as it will stand on the disk (CR LF line ends); it
// is written in one piece at the end of the file output.
std::string ResultFile;
// ESC at the printer's off-line message ends the print run, as at the pause.
bool PrintRunStopped = false;

// Tells that the printer has failed since it was last told, and forgets it.
// False when the answer was ESC.
bool TellPrinterOffline(ui::Session& session) {
    const ui::Key key = ui::ShowStatus(1, "Sätt printern on-line och försök igen.."_cp, true);
    session.CriticalErrorFlag = false;
    if (key == ui::Key::ESC) PrintRunStopped = true;
    return key != ui::Key::ESC;
}

// A cell without a sign leaves its three box positions blank rather than
// indexing the mark table with -1.
const char* MarkOf(const char (*marks)[4], rows::Sign s) {
    if (s < rows::SIGN_1 || s > rows::SIGN_2) return "   ";
    return marks[s];
}

int RowsEnd(const rows::RowSystem& sys, int16_t coupon) {
    const int end = coupon * ROWS_PER_COUPON + ROWS_PER_COUPON;
    return end < sys.RowCount ? end : sys.RowCount;
}

// One coupon as both outputs put it on paper, the printer and radlot.res:
// for each block (the crosses, then the signs) the marks of every match line,
// three box positions a row, and the player's lines. Each writer lays it out
// its own way.
struct CouponModel {
    int firstRow = 0;
    int rows = 0;
    const char* marks[2][rows::MATCH_COUNT][ROWS_PER_COUPON] = {};
    bool joker = false;
    const char* name = "";
    const char* address = "";
    const char* postcode = "";
    const char* town = "";
};

CouponModel MakeCoupon(const rows::RowSystem& sys, const PlayerDetailsRecord& PlayerDetails, int16_t coupon) {
    CouponModel c;
    c.firstRow = coupon * ROWS_PER_COUPON;
    c.rows = RowsEnd(sys, coupon) - c.firstRow;
    const char(*const blocks[2])[4] = {CrossMarks, SignMarks};
    for (int b = 0; b < 2; ++b)
        for (int m = 0; m < rows::MATCH_COUNT; ++m)
            for (int k = 0; k < c.rows; ++k) c.marks[b][m][k] = MarkOf(blocks[b], sys.Cell(c.firstRow + k, m));
    c.joker = PlayerDetails.Joker == 1;
    c.name = PlayerDetails.Name;
    c.address = PlayerDetails.Address;
    c.postcode = PlayerDetails.Postcode;
    c.town = PlayerDetails.Town;
    return c;
}

int BlockOf(const char (*marks)[4]) { return marks == SignMarks ? 1 : 0; }

// A block's 13 match lines on the printer.
void PrintMarkLines(const CouponModel& c, int block) {
    using namespace escp;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        PrinterCommand(CharacterSpace(MATCH_LINE_LEAD));
        PrinterPutc(' ');
        for (int k = 0; k < c.rows; ++k) {
            const char* mark = c.marks[block][m][k];
            PrinterCommand(CharacterSpace(BOX_PITCH));
            PrinterPutc(mark[0]);
            PrinterCommand(CharacterSpace(BOX_PITCH));
            PrinterPutc(mark[1]);
            PrinterCommand(CharacterSpace((c.firstRow + k) % 2 == 0 ? ROW_STEP_EVEN : ROW_STEP_ODD));
            PrinterPutc(mark[2]);
        }
        PrinterPuts("\n");
    }
}

void BlankLine22() {
    con::GotoXY(3, 22);
    ui::RepeatChar(' ', 76, 15);
}

// The text-mode stream of the result file: a line feed becomes CR LF.
void ResultPuts(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') ResultFile += '\r';
        ResultFile += *p;
    }
}

void ResultBlanks(int n) { ResultFile.append(static_cast<size_t>(n), ' '); }

// The same lines in the result file.
void WriteMarkLinesText(const CouponModel& c, int block) {
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        for (int k = 0; k < c.rows; ++k) ResultPuts(c.marks[block][m][k]);
        ResultPuts("\n");
    }
}

// Asks a number from 1 to CouponCount until one in range is given.
int16_t AskCouponNumber(const rows::RowSystem& sys, const char* prompt, int16_t col) {
    const int16_t count = CouponCount(sys);
    for (;;) {
        ui::ShowStatus(1, prompt, false);
        ui::PutNumber(count);
        con::PutText("):");
        char buf[8] = {};
        const int16_t value = ui::ReadInteger(col, buf, 3);
        if (value >= 1 && value <= count) {
            ui::ClearStatusLine();
            return value;
        }
    }
}

void PrintCoupons(const rows::RowSystem& sys, ui::Session& session, const PlayerDetailsRecord& player) {
    const int16_t start = AskCouponNumber(sys, "Vilken kupong skall utskrift starta med (1-"_cp, 48);
    const int16_t interval = AskCouponNumber(sys, "Efter hur mång kuponger skall uppehåll göras (1-"_cp, 53);
    const int16_t count = CouponCount(sys);
    PrintRunStopped = false;
    for (int16_t i = static_cast<int16_t>(start - 1); i < count; ++i) {
        ui::ClearWorkArea();
        rows::DrawRowsPage(sys, static_cast<int16_t>(i * ROWS_PER_COUPON));
        BlankLine22();
        PrintCoupon(sys, session, player, i);
        if (PrintRunStopped) break;
        // The pause counts coupons over the whole system, not from the start.
        const bool pause = i % interval == 0;
        // A coupon that failed where the run pauses or ends is told at once:
        // the pause would say all is well, and a flag left set would cost
        // the first coupon of the next run.
        if ((pause || i == count - 1) && session.CriticalErrorFlag) {
            if (!TellPrinterOffline(session)) break;
            continue;
        }
        if (pause) {
            const ui::Key key =
                ui::ShowStatus(1, "Kontrollera att utskriften är korrekt,tryck på därefter på en tangent.."_cp, true);
            if (key == ui::Key::ESC) break;
        }
    }
}

void WriteResult(const rows::RowSystem& sys, const PlayerDetailsRecord& player) {
    ResultFile.clear();
    const int16_t count = CouponCount(sys);
    for (int16_t i = 0; i < count; ++i) WriteCouponText(sys, player, i);
    // Whole or not at all: on any failure last run's file stays as it was.
    files::Result result = files::DONE;
    {
        const con::SignalsHeldBack held;
        result = files::Replace("radlot.res", reinterpret_cast<const uint8_t*>(ResultFile.data()), ResultFile.size());
    }
    ResultFile.clear();
    ResultFile.shrink_to_fit();
    switch (result) {
        case files::DONE: break;
        case files::CREATE_FAILED: ui::SystemError(ui::SystemFault::RESULT_NOT_CREATED);
        case files::WRITE_FAILED: ui::SystemError(ui::SystemFault::RESULT_NOT_WRITTEN);
        default: ui::SystemError(ui::SystemFault::RESULT_NOT_FINISHED);
    }
}

}  // namespace

int16_t CouponCount(const rows::RowSystem& sys) {
    return static_cast<int16_t>((sys.RowCount - 1) / ROWS_PER_COUPON + 1);
}

void PrintSystem(const rows::RowSystem& sys, ui::Session& session, PlayerDetailsRecord& player, int16_t cursorRow) {
    BlankLine22();
    ui::DimMenuBar();
    EnterPlayerDetails(player);
    AskJoker(player);
    ui::ShowStatus(1, "Utskrift på datakuponger eller på fil? (D/F):"_cp, false);
    const char key = ui::WaitForLetter('d', 'f');
    ui::ClearStatusLine();
    if (key == 'd')
        PrintCoupons(sys, session, player);
    else
        WriteResult(sys, player);
    ui::RestoreMenuBar();
    ui::ClearWorkArea();
    rows::DrawRowsPage(sys, cursorRow);
}

void PrintCoupon(const rows::RowSystem& sys, ui::Session& session, const PlayerDetailsRecord& player, int16_t coupon) {
    using namespace escp;
    if (!OpenPrinter(session)) return;
    const CouponModel c = MakeCoupon(sys, player, coupon);
    const std::string jokerMargin = LeftMargin(c.joker ? JOKER_YES_MARGIN : JOKER_NO_MARGIN);
    // First block: crosses, the Joker X, name, address, postcode and town.
    PrinterCommand(Initialize());
    PrinterCommand(LetterQuality());
    // Down to the first match line: 7 lines of 64/360 inch and 15 of 3/360.
    PrinterCommand(LineSpacing(0x40) + SkipLines(7));
    PrinterCommand(LineSpacing(3) + SkipLines(15));
    PrinterCommand(Roman() + Elite() + Condensed() + LineSpacing(MATCH_LINE_SPACING) + LeftMargin(CROSSES_MARGIN));
    PrintMarkLines(c, 0);
    // The Joker line two lines of 40/360 inch below the last match line.
    PrinterCommand(CondensedOff() + Pica() + LineSpacing(0x28) + CharacterSpace(TEXT_SPACE));
    PrinterCommand(jokerMargin);
    PrinterCommand(SkipLines(2));
    PrinterPuts("X");
    // The name two lines of 64/360 inch below it.
    PrinterCommand(LineSpacing(0x40) + SkipLines(2) + LeftMargin(PLAYER_MARGIN));
    PrinterPutc(' ');
    PrinterPuts(c.name);
    PrinterCommand(LineSpacing(PLAYER_LINE_SPACING));
    PrinterPuts("\n");
    PrinterPutc(' ');
    PrinterPuts(c.address);
    PrinterPuts("\n");
    PrinterCommand(CharacterSpace(POSTCODE_SPACE));
    PrinterPutc(' ');
    PrinterPuts(c.postcode);
    PrinterCommand(CharacterSpace(TEXT_SPACE));
    PrinterPuts(c.town);
    PrinterPuts("\n");
    // Second block: the signs themselves, the Joker X and the name. Down to
    // its first match line: 7 lines of 64/360 inch and 12 of 5/360.
    PrinterCommand(LineSpacing(0x40) + SkipLines(7));
    PrinterCommand(LineSpacing(5) + SkipLines(12));
    PrinterCommand(Roman() + Elite() + Condensed() + LineSpacing(MATCH_LINE_SPACING) + LeftMargin(SIGNS_MARGIN));
    PrintMarkLines(c, 1);
    // The Joker line 80/360 inch below the last match line, the name 128/360
    // inch below that.
    PrinterCommand(CondensedOff() + Pica() + LineSpacing(0x50) + CharacterSpace(TEXT_SPACE));
    PrinterCommand(jokerMargin);
    PrinterPuts("\n");
    PrinterPuts("X");
    PrinterCommand(LineSpacing(0x80));
    PrinterPuts("\n");
    PrinterCommand(LeftMargin(PLAYER_MARGIN));
    PrinterPutc(' ');
    PrinterPuts(c.name);
    // On to the start of the next coupon: 15 lines of 63/360 inch and 42 of
    // 1/360.
    PrinterCommand(LineSpacing(0x3F) + SkipLines(15));
    PrinterCommand(LineSpacing(1) + SkipLines(42));
    ClosePrinter();
}

void PrintMatchLines(const rows::RowSystem& sys, const PlayerDetailsRecord& player, int16_t coupon,
                     const char (*marks)[4]) {
    PrintMarkLines(MakeCoupon(sys, player, coupon), BlockOf(marks));
}

void PrinterCommand(const std::string& command) { PrinterPuts(command.c_str()); }

// With the critical-error handler in place a failed write is dropped and only
// flagged, so the two system errors below cannot occur in practice.
void PrinterPuts(const char* text) {
    std::string_view bytes(text);
    if (!con::WritePrinterTarget(PrinterStream, bytes.data(), bytes.size()))
        ui::SystemError(ui::SystemFault::PRINTER_TEXT);
}

void PrinterPutc(char ch) {
    if (!con::WritePrinterTarget(PrinterStream, &ch, 1)) ui::SystemError(ui::SystemFault::PRINTER_CHARACTER);
}

bool OpenPrinter(ui::Session& session) {
    // A flag left from an earlier device error is reported without starting
    // a print job that would only be thrown away.
    if (!session.CriticalErrorFlag) PrinterStream = con::OpenPrinterTarget();
    if (session.CriticalErrorFlag) {
        // Given back before the message, so that no stream stays open however
        // often the printer is off-line.
        ClosePrinter();
        TellPrinterOffline(session);
        return false;
    }
    return true;
}

void ClosePrinter() {
    con::ClosePrinterTarget(PrinterStream);
    PrinterStream = nullptr;
}

void WriteCouponText(const rows::RowSystem& sys, const PlayerDetailsRecord& player, int16_t coupon) {
    const CouponModel c = MakeCoupon(sys, player, coupon);
    const int jokerBlanks = c.joker ? JOKER_YES_BLANKS : JOKER_NO_BLANKS;
    WriteMarkLinesText(c, 0);
    ResultPuts("\n\n");
    ResultBlanks(jokerBlanks);
    ResultPuts("X\n\n");
    ResultBlanks(PLAYER_BLANKS);
    ResultPuts(c.name);
    ResultPuts("\n");
    ResultBlanks(PLAYER_BLANKS);
    ResultPuts(c.address);
    ResultPuts("\n");
    ResultBlanks(PLAYER_BLANKS);
    ResultPuts(c.postcode);
    ResultPuts(c.town);
    ResultPuts("\n\n");
    WriteMarkLinesText(c, 1);
    ResultPuts("\n\n");
    ResultBlanks(jokerBlanks);
    ResultPuts("X\n\n");
    ResultBlanks(PLAYER_BLANKS);
    ResultPuts(c.name);
    ResultPuts("\n\n\n");
}

void WriteMatchLinesText(const rows::RowSystem& sys, const PlayerDetailsRecord& player, int16_t coupon,
                         const char (*marks)[4]) {
    WriteMarkLinesText(MakeCoupon(sys, player, coupon), BlockOf(marks));
}

}  // namespace output
