// radlot in a browser: the full-screen program on the browser backend, one
// thread. The page's file buttons are carried out here, at the main screen,
// with the program's own code: the row file's checks and content, the odds
// reader of `radlot odds`, the week of `radlot week` and the upload file of
// `radlot export`, which keeps the week's rows for the season as the command
// does. Beside the screen, the week's panel shows the week's table and what
// the system on the screen is worth, worked out again whenever its rows
// change; once the operator's result file is read (through the same button
// as the week's draw file, as `radlot correct --week` takes either), the rows
// on the screen settled with the real payouts; and the season's panel the
// weeks kept and settled.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/cli.h"
#include "app/cliio.h"
#include "app/commandloop.h"
#include "app/seasoncmd.h"
#include "app/startup.h"
#include "app/weekcmds.h"
#include "generate/run.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/web/browser.h"
#include "rows/grid.h"
#include "rows/rowfile.h"
#include "rows/rowsystem.h"
#include "rows/safekeeping.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/session.h"
#include "week/oddsfile.h"
#include "week/resultfile.h"
#include "week/weekfile.h"
#include "week/worth.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The page's export: the text of `radlot export`, of the rows as they stand,
// for the game of the week whose odds they hold.
void Export(const rows::RowSystem& sys) {
    int emptyRow = 0;
    int emptyMatch = 0;
    std::string why;
    const std::string game = app::GameOfWeek(sys, why);
    const std::string text = app::ExportText(sys, emptyRow, emptyMatch, game.c_str());
    if (text.empty()) {
        con::ShowPageNote("Rad " + std::to_string(emptyRow) + " har en tom ruta (match " + std::to_string(emptyMatch) +
                          "): dra alla rader före exporten.");
        return;
    }
    const std::string name = game == "Europatipset" ? "europatipset.txt" : "stryktipset.txt";
    con::OfferDownload(name, Bytes(text));
    std::string kept;
    const std::string problem = app::KeepWeekCopy(sys, game.c_str(), text, kept);
    con::ShowPageNote("Exporten " + name + " hämtas." +
                      (!kept.empty()     ? " Raderna sparas för säsongen (" + kept + ")."
                       : problem.empty() ? ""
                                         : " (" + problem + ")"));
}

// ---- the season's panel ----

// The season as shown last, to show it again only when it has changed.
std::string SeasonShown;

void UpdateSeasonPanel() {
    std::string json;
    std::vector<std::string> unsettled;
    std::vector<std::string> notes;
    app::SeasonNow(json, unsettled, notes);
    std::string text;
    for (size_t i = 0; i < unsettled.size(); ++i)
        text += (i == 0 ? "Spelade, ännu inte avgjorda: " : ", ") + unsettled[i];
    if (!text.empty()) text += "\n";
    for (const std::string& note : notes) text += note + "\n";
    if (json + text == SeasonShown) return;
    SeasonShown = json + text;
    con::ShowSeasonPanel(json, text);
}

// ---- the week's panel ----

// The week read last, its model, and the rows its worth was worked for.
struct WeekPanel {
    bool read = false;
    std::string name;  // the file's name
    week::WeekRead week;
    bool hasModel = false;
    std::string problem;  // why there is no model
    week::WorthModel model;
    std::vector<rows::Sign> worked;  // the cells of the rows the panel shows the worth of
    bool shown = false;
    bool hasResult = false;  // the operator's result read
    std::string resultName;
    week::ResultRead result;
};
WeekPanel Panel;

// The rows on the screen settled with the operator's payouts, as lines.
std::string SettledLines(const rows::RowSystem& sys) {
    const week::ResultRead& r = Panel.result;
    std::string text = "Resultat";
    if (!r.productName.empty()) text += " för " + r.productName;
    if (r.drawNumber > 0) text += " omgång " + std::to_string(r.drawNumber);
    text += " från " + Panel.resultName + "\n";
    rows::Sign result[rows::MATCH_COUNT];
    if (!week::ResultRow(r, result)) {
        std::string cancelled;
        for (int m = 0; m < rows::MATCH_COUNT; ++m)
            if (result[m] == rows::SIGN_NONE) cancelled += (cancelled.empty() ? "" : ", ") + std::to_string(m + 1);
        return text + "Ingen rättning: match " + cancelled + " är inställd och filen anger inget lottat tecken.\n";
    }
    std::vector<week::Row> all;
    for (int r2 = 0; r2 < sys.RowCount; ++r2) {
        week::Row row;
        for (int m = 0; m < rows::MATCH_COUNT; ++m) row[static_cast<size_t>(m)] = sys.Cell(r2, m);
        all.push_back(row);
    }
    const week::RowsSettled settled = week::SettleRows(r, result, all);
    text += "Rätt rad " + rows::RowText(result) + ", systemet på skärmen: " + std::to_string(all.size()) + " rader\n";
    text += "Rätt  Rader  Vinnare  Utdelning per rad         Vinst\n";
    char line[160];
    for (int k = 0; k < week::PRIZE_LEVELS; ++k) {
        const week::ResultLevel& level = r.levels[static_cast<size_t>(k)];
        std::snprintf(line, sizeof line, "%4d  %5lld  %7lld  %17s  %12s\n", rows::MATCH_COUNT - k,
                      static_cast<long long>(settled.rowsAt[k]), static_cast<long long>(level.winners),
                      week::KronorText(level.amount).c_str(),
                      week::KronorText(settled.rowsAt[k] * level.amount).c_str());
        text += line;
    }
    return text + "Vinst " + week::KronorText(settled.winningsOre) + " kr med den verkliga utdelningen\n";
}

// The worth of the system's complete rows, as lines.
std::string WorthLines(const rows::RowSystem& sys) {
    std::vector<week::Row> rowsToValue;
    int incomplete = 0;
    for (int r = 0; r < sys.RowCount; ++r) {
        week::Row row;
        bool complete = true;
        for (int m = 0; m < rows::MATCH_COUNT; ++m) {
            row[static_cast<size_t>(m)] = sys.Cell(r, m);
            complete = complete && sys.Cell(r, m) >= rows::SIGN_1 && sys.Cell(r, m) <= rows::SIGN_2;
        }
        if (complete)
            rowsToValue.push_back(row);
        else
            ++incomplete;
    }
    std::string text = "Systemet på skärmen: " + std::to_string(rowsToValue.size()) + " hela rader";
    if (incomplete > 0) text += " (" + std::to_string(incomplete) + " med tomma rutor räknas inte)";
    text += "\n";
    if (!Panel.hasModel) return text + "Inget värde: " + Panel.problem + "\n";
    if (rowsToValue.empty()) return text + "Inget värde: dra raderna först.\n";
    const week::SystemWorth worth = week::WorthOfRows(Panel.model, rowsToValue);
    char line[160];
    std::snprintf(line, sizeof line, "Kostnad %.2f kr\n", worth.cost);
    text += line;
    text += "Rätt  Minst så många (bästa raden)  Väntat antal rader  Väntad vinst\n";
    for (int k = 0; k < week::PRIZE_LEVELS; ++k) {
        std::snprintf(line, sizeof line, "%4d  %26.6f %%  %18.6f  %9.2f kr\n", rows::MATCH_COUNT - k,
                      worth.atLeastProbability[k] * 100, worth.expectedRows[k], worth.expectedPayout[k]);
        text += line;
    }
    std::snprintf(line, sizeof line, "Väntad återbetalning %.2f kr, %.4f kr per insatt krona\n", worth.expectedReturn,
                  worth.returnRate);
    text += line;
    std::snprintf(line, sizeof line, "Chans att vinna minst insatsen %.6f %%\n",
                  worth.winAtLeastStakeProbability * 100);
    return text + line;
}

// The panel's text: the week's table and the worth of the system on screen,
// and the result settled.
std::string PanelText(const rows::RowSystem& sys) {
    if (!Panel.read) return SettledLines(sys);
    const week::WeekRead& w = Panel.week;
    std::string text = w.productName.empty() ? "Veckan" : w.productName;
    if (w.drawNumber > 0) text += " omgång " + std::to_string(w.drawNumber);
    text += " från " + Panel.name + "\n";
    text += "                               Sannolikhet %  Folket %    Värde (* bäst)\n";
    text += " #  Match                         1     X     2   1   X   2      1     X     2\n";
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        const week::WeekMatch& match = w.matches[m];
        text += app::WeekMatchLine(m, match) +
                (match.fromPublic      ? "  inga odds: folkets"
                 : match.fromStartOdds ? "  startodds"
                                       : "") +
                "\n";
    }
    text += "\n" + WorthLines(sys);
    return Panel.hasResult ? text + "\n" + SettledLines(sys) : text;
}

// Shows the panel again when the rows have changed since it was shown.
void UpdateWeekPanel(const rows::RowSystem& sys) {
    if (!Panel.read && !Panel.hasResult) return;
    const auto cells = static_cast<size_t>(sys.RowCount) * rows::MATCH_COUNT;
    if (Panel.shown && Panel.worked.size() == cells &&
        std::equal(Panel.worked.begin(), Panel.worked.end(), sys.RowTable.begin()))
        return;
    Panel.worked.assign(sys.RowTable.begin(), sys.RowTable.begin() + static_cast<std::ptrdiff_t>(cells));
    Panel.shown = true;
    con::ShowWeekPanel(PanelText(sys));
}

// A chosen file larger than the commands read is refused as they refuse it
// (the page hands over no more of it than one byte past the limit).
bool WithinLimit(const con::PageRequest& request, const std::string& name, size_t limit, const char* kind) {
    if (request.size <= limit && request.data.size() <= limit) return true;
    con::ShowPageNote(name + ": " + app::TooLargeFor(kind) + "; inget ändrat.");
    return false;
}

// The week of a result settled in the season, as `radlot correct --week`
// settles it: the copy of the rows the export kept for that draw, with the
// operator's payouts. Nothing when no copy was kept; a note when it cannot be.
void SettleKeptWeek(const week::ResultRead& read, const std::string& name) {
    rows::Sign result[rows::MATCH_COUNT];
    std::string kept;
    std::string problem;
    if (read.drawNumber <= 0 || !week::ResultRow(read, result)) return;
    if (!app::KeptCopyToCorrect(read.productName, read.drawNumber, kept, problem)) {
        con::ShowPageNote(problem + "; omgången förs inte in i säsongen.");
        return;
    }
    if (kept.empty()) return;
    std::vector<week::Row> rows;
    int status = 0;
    if (!app::RowsToCorrect(kept.c_str(), rows, status)) {
        con::ShowPageNote(kept + " kan inte läsas; omgången förs inte in i säsongen.");
        return;
    }
    // The price of a row is the draw file's when the week read is this one.
    const uint64_t rowPrice =
        Panel.read && Panel.week.drawNumber == read.drawNumber && Panel.week.hasRowPrice ? Panel.week.rowPrice : 100;
    const week::RowsSettled settled = week::SettleRows(read, result, rows);
    const week::SeasonWeek played =
        week::SettledWeek(read.productName, read.drawNumber, week::CloseDay(read.regCloseTime), rows, result, rowPrice,
                          settled.winningsOre, true);
    if (app::RecordSettledWeek(played, true) == 0)
        con::ShowPageNote("Resultatet är inläst från " + name + ": " + week::WeekName(played) +
                          " är avgjord i säsongen med den verkliga utdelningen.");
    else
        con::ShowPageNote(week::WeekName(played) + " kunde inte föras in i säsongen.");
}

// The operator's result file, as `radlot correct --week` reads it: the rows
// on the screen settled in the panel, nothing of the system changed, and the
// week the export kept settled in the season. The week read before stays
// when it is of the same draw.
void ReadResult(const rows::RowSystem& sys, const std::string& name, const std::string& text) {
    week::ResultRead read = week::ReadResultText(text);
    if (!read.ok) {
        con::ShowPageNote(name + ": " + (read.notFinal ? "resultatet är inte klart: " : "") + read.problem +
                          "; inget rättat.");
        return;
    }
    if (Panel.read && Panel.week.drawNumber != read.drawNumber) Panel = WeekPanel{};
    Panel.hasResult = true;
    Panel.resultName = name;
    Panel.result = std::move(read);
    Panel.shown = false;
    UpdateWeekPanel(sys);
    con::ShowPageNote("Resultatet är inläst från " + name +
                      ": raderna på skärmen rättas med den verkliga utdelningen.");
    SettleKeptWeek(Panel.result, name);
}

// The week from the operator's draw file, as `radlot week` reads it: the
// odds of the 13 matches (as typed in) and the sign targets they imply, on
// the screen; the week's game for the export; and the panel.
void ReadWeek(app::Program& program, const con::PageRequest& request, int16_t match) {
    rows::RowSystem& sys = program.sys;
    const std::string name = request.name.empty() ? "veckans fil" : request.name;
    if (!WithinLimit(request, name, app::WEEK_FILE_LIMIT, app::WEEK_FILE_KIND)) return;
    const std::string text(request.data.begin(), request.data.end());
    if (week::LooksLikeResult(text)) {
        ReadResult(sys, name, text);
        return;
    }
    week::WeekRead read = week::ReadWeekText(text);
    if (!read.ok) {
        con::ShowPageNote(name + ": " + read.problem + "; inget ändrat.");
        return;
    }
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        for (int k = 0; k < 3; ++k) sys.MatchOdds[m][k] = read.matches[m].perMille[k];
        sys.SetManualOdds(static_cast<int16_t>(m));
    }
    app::SetTargetsFromOdds(sys);
    program.session.DataChanged = true;
    rows::ShowMatchOdds(sys, match);
    rows::ShowSignTargets(sys);
    const std::string unsaved = app::SaveWeekGame(read, sys);
    // A result read before stays beside the new week when it is of the same draw.
    const bool keepResult = Panel.hasResult && Panel.result.drawNumber == read.drawNumber;
    week::ResultRead result = std::move(Panel.result);
    const std::string resultName = Panel.resultName;
    Panel = WeekPanel{};
    if (keepResult) {
        Panel.hasResult = true;
        Panel.result = std::move(result);
        Panel.resultName = resultName;
    }
    Panel.read = true;
    Panel.name = name;
    Panel.week = std::move(read);
    week::GameRules rules;
    if (!week::RulesOfGame(Panel.week.productName, rules))
        Panel.problem = "spelet " + Panel.week.productName + " har ingen känd fördelning av potten";
    else
        Panel.hasModel = week::ModelFromWeek(Panel.week, rules, Panel.model, Panel.problem);
    UpdateWeekPanel(sys);
    con::ShowPageNote("Veckan är inläst från " + name + ": oddsen och teckenmålen för de 13 matcherna." +
                      (unsaved.empty() ? "" : " (" + unsaved + ")"));
}

// The week's odds from a file, as `radlot odds` reads them, into the system
// on the screen; the odds count as typed in.
void ReadOdds(app::Program& program, const con::PageRequest& request, int16_t match) {
    rows::RowSystem& sys = program.sys;
    const std::string name = request.name.empty() ? "oddsfilen" : request.name;
    if (!WithinLimit(request, name, app::ODDS_FILE_LIMIT, app::ODDS_FILE_KIND)) return;
    const week::OddsFileRead read = week::ReadOddsText(std::string(request.data.begin(), request.data.end()));
    if (!read.ok) {
        const std::string where = read.line > 0 ? "rad " + std::to_string(read.line) + ": " : "";
        con::ShowPageNote(name + ": " + where + read.problem + "; inget ändrat.");
        return;
    }
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        for (int k = 0; k < 3; ++k) sys.MatchOdds[m][k] = read.odds[m][k];
        sys.SetManualOdds(static_cast<int16_t>(m));
    }
    program.session.DataChanged = true;
    rows::ShowMatchOdds(sys, match);
    rows::ShowSignTargets(sys);
    con::ShowPageNote("Oddsen för de 13 matcherna är inlästa från " + name + " (" +
                      (read.decimalOdds ? "decimalodds" : "procent") + ").");
}

// A play1.pl1 from the user's disk takes the place of the one in the
// browser's storage and is loaded, once the user agrees to lose unsaved
// changes. A file the program cannot use changes nothing.
void OpenRows(app::Program& program, const con::PageRequest& request, int16_t& row, int16_t& match) {
    rows::RowSystem& sys = program.sys;
    const std::string name = request.name.empty() ? "filen" : request.name;
    if (!rows::RowFileContentUsable(request.data.data(), request.data.size())) {
        con::ShowPageNote(name + " är ingen play1.pl1 som programmet kan läsa; inget ändrat.");
        return;
    }
    if (program.session.DataChanged) {
        ui::ShowStatus(1, "Ändringarna är inte sparade. Öppna ändå (J/N)?"_cp, false);
        const int answer = ui::WaitForLetter('j', 'n');
        ui::ClearStatusLine();
        if (answer != 'j') {
            con::ShowPageNote("Inget öppnat.");
            return;
        }
    }
    if (files::Replace(rows::ROW_FILE_NAME, request.data.data(), request.data.size()) != files::DONE) {
        con::ShowPageNote(std::string(rows::ROW_FILE_NAME) + " kunde inte sparas i webbläsaren; inget ändrat.");
        return;
    }
    rows::LoadRowFile(sys);
    program.session.DataChanged = false;
    row = 0;
    match = 0;
    ui::ClearWorkArea();
    rows::DrawRowsPage(sys, 0);
    rows::ShowSignTargets(sys);
    rows::ShowMatchOdds(sys, 0);
    con::ShowPageNote(name + " är öppnad.");
}

void DoPageRequests(app::Program& program, int16_t& row, int16_t& match) {
    con::PageRequest request;
    while (con::TakePageRequest(request)) {
        switch (request.action) {
            case con::PageAction::OPEN_ROWS: OpenRows(program, request, row, match); break;
            case con::PageAction::SAVE_ROWS:
                con::OfferDownload(rows::ROW_FILE_NAME, rows::RowFileContent(program.sys));
                con::ShowPageNote("play1.pl1 hämtas, med systemet som det står på skärmen.");
                break;
            case con::PageAction::READ_ODDS: ReadOdds(program, request, match); break;
            case con::PageAction::EXPORT: Export(program.sys); break;
            case con::PageAction::READ_WEEK: ReadWeek(program, request, match); break;
        }
    }
    UpdateWeekPanel(program.sys);
    UpdateSeasonPanel();
    con::OfferWrittenFiles();
    con::TellPageUnsaved(program.session.DataChanged);
    // Keys typed ahead go first; otherwise a request may wake the wait.
    if (!con::KeyWaiting()) con::WaitingAtMainScreen();
}

// A play1.pl1 in the browser's storage that the program cannot use ends the
// start with system error 10, as it does in a terminal; the page then offers
// the file and a start without it.
void TellIfRowFileUnusable() {
    std::vector<uint8_t> bytes;
    const files::Result read = files::ReadHead(rows::ROW_FILE_NAME, rows::ROW_FILE_MAX_SIZE, bytes);
    if (read == files::MISSING) return;
    if (read == files::DONE && rows::RowFileContentUsable(bytes.data(), bytes.size())) return;
    con::TellPageUnusable(rows::ROW_FILE_NAME);
}

}  // namespace

int main() {
    con::UseBackend(con::StartBrowser());
    // A page has one thread (a second one needs headers that a plain file
    // cannot give).
    static app::Program RunningProgram;
    RunningProgram.generator.threads = 1;
    con::OfferWhenWritten("radlot.res", "radlot.res", false);
    // A system kept for the next start (another tab saved play1.pl1 first,
    // and the user kept that one) is the user's to keep on disk too.
    con::OfferWhenWritten(rows::RECOVERY_FILE_NAME, rows::RECOVERY_FILE_NAME, false);
    app::SetMainScreenWork(DoPageRequests);
    // Of a chosen file the page reads what the program's readers read: a
    // row file's head, and one byte past the commands' limits.
    con::SetPageReadLimit(con::PageAction::OPEN_ROWS, rows::ROW_FILE_MAX_SIZE);
    con::SetPageReadLimit(con::PageAction::READ_ODDS, app::ODDS_FILE_LIMIT + 1);
    con::SetPageReadLimit(con::PageAction::READ_WEEK, app::WEEK_FILE_LIMIT + 1);
    TellIfRowFileUnusable();
    app::RunProgram(RunningProgram, con::BrowserProgramPath());
    con::ExitProgram(0);
}
