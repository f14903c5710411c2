#include "app/correctcmd.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "app/cliio.h"
#include "app/seasoncmd.h"
#include "platform/files.h"
#include "rows/rowsystem.h"
#include "week/resultfile.h"
#include "week/weekfile.h"

namespace app {

namespace {

constexpr size_t DRAW_OR_RESULT_LIMIT = 4 << 20;  // the operator's draw or result data with room to spare
const char RESULT_SUFFIX[] = "-result.json";

// Everything one settling finds, for the record and for the screen.
struct Settled {
    Settlement settlement;
    std::string from;              // the file the result came from, as named in messages
    std::string byLot;             // "5: X, 9: 1": the cancelled matches' signs drawn by lot
    std::string estimateFrom;      // the draw file of the estimate beside the real figures; empty when none
    bool rowPriceAssumed = false;  // no draw file: a row costs 1,00
    double minPayout = 0;          // the model's, for "none (under ...)"
    double jackpot = 0;            // the model's, kronor added to the 13-right pool
    std::optional<week::ResultFigures> estimate;
    std::string kept;  // the copy of the week's rows the export kept, when those are corrected
};

bool ReadWholeFile(const char* fileName, std::string& text, int& status) {
    std::string problem;
    if (!ReadTextFile(fileName, DRAW_OR_RESULT_LIMIT, "a draw or result file", text, problem)) {
        status = DataError(InputName(fileName) + ": " + problem);
        return false;
    }
    return true;
}

bool SameGame(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return true;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// "Stryktipset draw 4969", or as much of it as is known.
std::string DrawName(const std::string& game, int64_t number) {
    std::string name = game;
    if (number != 0) name += (name.empty() ? "" : " ") + std::string("draw ") + std::to_string(number);
    return name.empty() ? "a draw of no number" : name;
}

std::string Named(int m, const std::string& teams) {
    return "event " + std::to_string(m + 1) + (teams.empty() ? "" : " (" + teams + ")");
}

// "2026-09-05" from "2026-09-05T15:59:00+02:00"; empty for anything else.
std::string DateOf(const std::string& time) {
    if (time.size() < 10) return std::string();
    for (size_t i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? time[i] != '-' : (time[i] < '0' || time[i] > '9')) return std::string();
    }
    return time.substr(0, 10);
}

// "{game}-{N}.json" beside "{game}-{N}-result.json"; empty for another name.
std::string DrawFileBeside(const char* resultFile) {
    const std::string name = resultFile;
    const size_t suffix = sizeof RESULT_SUFFIX - 1;
    if (name == "-" || name.size() <= suffix || name.compare(name.size() - suffix, suffix, RESULT_SUFFIX) != 0)
        return std::string();
    return name.substr(0, name.size() - suffix) + ".json";
}

// The result row of a draw file, or every match that keeps it from being
// known named.
bool ResultOfDraw(const week::WeekRead& week, const std::string& name, rows::Sign result[rows::MATCH_COUNT],
                  std::string& byLot, int& status) {
    std::string missing;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        const week::WeekMatch& match = week.matches[m];
        result[m] = match.resultSign;
        const std::string event = Named(m, match.teams);
        if (match.outcome == week::Outcome::OPEN)
            missing += (missing.empty() ? "" : "; ") + event + " has no final result" +
                       (match.state.empty() ? "" : " (" + match.state + ")");
        else if (match.outcome == week::Outcome::CANCELLED)
            missing += (missing.empty() ? "" : "; ") + event + " is cancelled and the file states no sign drawn by lot";
        else if (match.outcome == week::Outcome::BY_LOT)
            byLot += (byLot.empty() ? "" : ", ") + std::to_string(m + 1) + ": " + rows::SIGN_LETTERS[match.resultSign];
    }
    if (missing.empty()) return true;
    status =
        DataError(name + ": " + missing + "; no result to correct against (radlot correct RESULT takes one by hand)");
    return false;
}

// The same of a result file.
bool ResultOfResult(const week::ResultRead& read, const std::string& name, rows::Sign result[rows::MATCH_COUNT],
                    std::string& byLot, int& status) {
    std::string missing;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        const week::ResultMatch& match = read.matches[static_cast<size_t>(m)];
        result[m] = match.resultSign;
        if (match.outcome == week::Outcome::CANCELLED)
            missing += (missing.empty() ? "" : "; ") + Named(m, match.teams) +
                       " is cancelled and the file states no sign drawn by lot";
        else if (match.outcome == week::Outcome::BY_LOT)
            byLot += (byLot.empty() ? "" : ", ") + std::to_string(m + 1) + ": " + rows::SIGN_LETTERS[match.resultSign];
    }
    if (missing.empty()) return true;
    status =
        DataError(name + ": " + missing + "; no result to correct against (radlot correct RESULT takes one by hand)");
    return false;
}

// The week's draw file beside the result, for the estimate: used only when
// it reads well, is of the same draw and gives a model; otherwise a note
// says why it is left out.
bool DrawBeside(const std::string& drawName, const week::ResultRead& result, week::WeekRead& week) {
    if (!files::Exists(drawName.c_str())) return false;
    std::string text;
    std::string problem;
    if (!ReadTextFile(drawName.c_str(), DRAW_OR_RESULT_LIMIT, "a draw file", text, problem)) {
        Note(drawName + ": " + problem + "; the estimate is left out");
        return false;
    }
    week = week::ReadWeekText(text);
    if (!week.ok) {
        Note(drawName + ": " + week.problem + "; the estimate is left out");
        return false;
    }
    if ((week.drawNumber != 0 && result.drawNumber != 0 && week.drawNumber != result.drawNumber) ||
        !SameGame(week.productName, result.productName)) {
        Note(drawName + ": " + DrawName(week.productName, week.drawNumber) +
             ", not the result's draw; the estimate is left out");
        return false;
    }
    return true;
}

void CountRows(const rows::Sign result[rows::MATCH_COUNT], const std::vector<week::Row>& rows, Settlement& s) {
    const week::RowsSettled right = week::CountRight(result, rows);
    s.rows = static_cast<int64_t>(rows.size());
    s.bestRight = right.bestRight;
    for (int k = 0; k < week::PRIZE_LEVELS; ++k) s.rowsAt[k] = right.rowsAt[k];
    s.result = rows::RowText(std::span<const rows::Sign>(result, rows::MATCH_COUNT));
}

bool Settle(const CorrectWeekOptions& options, Settled& out, int& status) {
    GameOverrides overrides;
    if (const int usage = ReadGameOptions(options.game, overrides); usage != 0) {
        status = usage;
        return false;
    }
    Settlement& s = out.settlement;
    std::string text;
    if (!ReadWholeFile(options.weekFile, text, status)) return false;
    const std::string weekName = InputName(options.weekFile);
    const bool weekIsResult = week::LooksLikeResult(text);
    if (weekIsResult && options.resultFile != nullptr) {
        status = DataError(weekName + ": a result file; with --result RESULT, --week takes the week's draw file");
        return false;
    }
    // The draw file, when one is at hand, and the result file, when one is.
    std::optional<week::WeekRead> draw;
    std::optional<week::ResultRead> result;
    const char* drawFile = nullptr;
    std::string resultText;
    const char* resultFile = weekIsResult ? options.weekFile : options.resultFile;
    if (!weekIsResult) {
        draw = week::ReadWeekText(text);
        drawFile = options.weekFile;
        if (!draw->ok) {
            status = DataError(weekName + ": " + draw->problem + "; nothing changed");
            return false;
        }
    }
    if (resultFile != nullptr) {
        if (!weekIsResult && !ReadWholeFile(resultFile, text, status)) return false;
        out.from = InputName(resultFile);
        result = week::ReadResultText(text);
        if (!result->ok) {
            status = DataError(out.from + ": " + (result->notFinal ? "the result is not final: " : "") +
                               result->problem + "; nothing settled");
            return false;
        }
        if (draw && ((draw->drawNumber != 0 && result->drawNumber != 0 && draw->drawNumber != result->drawNumber) ||
                     !SameGame(draw->productName, result->productName))) {
            status = DataError(weekName + " is " + DrawName(draw->productName, draw->drawNumber) + ", " + out.from +
                               " " + DrawName(result->productName, result->drawNumber) + "; nothing settled");
            return false;
        }
        if (weekIsResult) {
            const std::string beside = DrawFileBeside(options.weekFile);
            week::WeekRead found;
            if (!beside.empty() && DrawBeside(beside, *result, found)) {
                draw = found;
                drawFile = nullptr;  // beside: its failures are notes
                out.estimateFrom = beside;
            }
        } else {
            out.estimateFrom = weekName;
        }
    } else {
        out.from = weekName;
    }

    rows::Sign signs[rows::MATCH_COUNT];
    const bool known = result ? ResultOfResult(*result, out.from, signs, out.byLot, status)
                              : ResultOfDraw(*draw, out.from, signs, out.byLot, status);
    if (!known) return false;
    std::optional<week::WorthModel> model;
    if (draw) {
        week::WorthModel built;
        if (drawFile != nullptr) {
            if (!WeekModel(*draw, drawFile, overrides, built, status)) return false;
            model = built;
        } else {
            // The draw file beside the result: without a model, no estimate.
            int ignored = 0;
            if (WeekModel(*draw, out.estimateFrom.c_str(), overrides, built, ignored))
                model = built;
            else
                out.estimateFrom.clear();
        }
    }
    if (result && !model && options.game.Given())
        Note("no draw file of the week at hand: the game options shape only an estimate, and there is none");
    s.game = result && !result->productName.empty() ? result->productName
             : draw && !draw->productName.empty()   ? draw->productName
                                                    : "Stryktipset";
    s.drawNumber = result && result->drawNumber != 0 ? result->drawNumber : draw ? draw->drawNumber : 0;
    // The rows the export kept for this week, rather than whatever
    // play1.pl1 holds by now.
    if (s.drawNumber > 0 && !SeasonRowsToCorrect(s.game, s.drawNumber, options.uploadFile, out.kept, status))
        return false;
    std::vector<week::Row> rows;
    const char* rowsFile = options.uploadFile != nullptr ? options.uploadFile
                           : out.kept.empty()            ? nullptr
                                                         : out.kept.c_str();
    if (!RowsToCorrect(rowsFile, rows, status)) return false;

    CountRows(signs, rows, s);
    s.closeDate = DateOf(result ? result->regCloseTime : std::string());
    if (s.closeDate.empty() && draw) s.closeDate = DateOf(draw->regCloseTime);
    uint64_t rowPrice = 100;
    if (draw && draw->hasRowPrice)
        rowPrice = draw->rowPrice;
    else
        out.rowPriceAssumed = true;
    s.costOre = s.rows * static_cast<int64_t>(rowPrice);
    if (model) {
        out.estimate = week::FiguresOfResult(*model, signs, rows);
        out.minPayout = model->rules.minPayout;
        out.jackpot = model->rules.jackpot;
    }
    s.actual = result.has_value();
    if (s.actual) {
        for (int k = 0; k < week::PRIZE_LEVELS; ++k) {
            const week::ResultLevel& level = result->levels[static_cast<size_t>(k)];
            s.winners[k] = static_cast<double>(level.winners);
            s.payoutPerRow[k] = static_cast<double>(level.amount) / 100;
            s.winningsOre += s.rowsAt[k] * level.amount;
            if (s.rowsAt[k] > level.winners)
                Note(out.from + ": the operator counts " + std::to_string(level.winners) + " rows with " +
                     std::to_string(rows::MATCH_COUNT - k) + " right, fewer than these " + std::to_string(s.rowsAt[k]) +
                     ": were these rows played?");
        }
    } else {
        for (int k = 0; k < week::PRIZE_LEVELS; ++k) {
            s.winners[k] = out.estimate->publicWinners[k];
            s.payoutPerRow[k] = out.estimate->payoutPerRow[k];
        }
        s.winningsOre = std::llround(out.estimate->payout * 100);
    }
    return true;
}

// A sum of money for a script: a whole number of kronor as an integer, else
// kronor with the öre.
nlohmann::ordered_json Money(int64_t ore) {
    if (ore % 100 == 0) return ore / 100;
    return static_cast<double>(ore) / 100;
}

int PrintJson(const Settled& settled) {
    const Settlement& s = settled.settlement;
    nlohmann::ordered_json out;
    out["game"] = s.game;
    out["draw"] = s.drawNumber != 0 ? nlohmann::ordered_json(s.drawNumber) : nlohmann::ordered_json();
    out["result"] = s.result;
    out["actual"] = s.actual;
    out["rows"] = s.rows;
    out["cost"] = Money(s.costOre);
    out["levels"] = nlohmann::ordered_json::array();
    for (int k = 0; k < week::PRIZE_LEVELS; ++k) {
        nlohmann::ordered_json level;
        level["right"] = rows::MATCH_COUNT - k;
        level["rows"] = s.rowsAt[k];
        if (s.actual) {
            level["winners"] = std::llround(s.winners[k]);
            level["payoutPerRow"] = Money(std::llround(s.payoutPerRow[k] * 100));
        } else {
            level["winners"] = s.winners[k];
            level["payoutPerRow"] = s.payoutPerRow[k];
        }
        out["levels"].push_back(level);
    }
    out["winnings"] = Money(s.winningsOre);
    std::printf("%s\n", out.dump().c_str());
    return Finish(0);
}

std::string EstimatedPayout(double payout, double minPayout) {
    char text[48];
    if (payout > 0)
        std::snprintf(text, sizeof text, "%.2f", payout);
    else
        std::snprintf(text, sizeof text, "none (under %.2f)", minPayout);
    return text;
}

void PrintHeadAndCorrection(const Settled& settled) {
    const Settlement& s = settled.settlement;
    std::string head = "Result " + s.result + " from " + settled.from;
    head += " (" + s.game + (s.drawNumber > 0 ? " draw " + std::to_string(s.drawNumber) : std::string()) + ")";
    std::printf("%s\n", head.c_str());
    if (!settled.byLot.empty()) std::printf("Cancelled, the sign drawn by lot: %s\n", settled.byLot.c_str());
    if (!settled.kept.empty()) std::printf("The rows of %s, kept by the export\n", settled.kept.c_str());
    std::printf("13 rätt: %lld\n12 rätt: %lld\n11 rätt: %lld\n10 rätt: %lld\n", static_cast<long long>(s.rowsAt[0]),
                static_cast<long long>(s.rowsAt[1]), static_cast<long long>(s.rowsAt[2]),
                static_cast<long long>(s.rowsAt[3]));
}

// The operator's figures of each level, and the week's estimate beside them
// when the draw file is at hand.
int PrintActual(const Settled& settled) {
    const Settlement& s = settled.settlement;
    PrintHeadAndCorrection(settled);
    const bool estimate = settled.estimate.has_value();
    if (estimate) {
        std::printf("Estimated from %s beside the operator's payouts\n", settled.estimateFrom.c_str());
        if (settled.jackpot > 0)
            std::printf("Jackpot %.2f kr added to the estimate's 13-right pool\n", settled.jackpot);
    }
    char line[200];
    std::snprintf(line, sizeof line, "%5s %5s %8s %14s %13s", "Right", "Rows", "Winners", "Payout per row", "Winnings");
    std::string text = line;
    if (estimate) {
        std::snprintf(line, sizeof line, " %13s %13s", "Est. winners", "Est. per row");
        text += line;
    }
    std::printf("%s\n", text.c_str());
    for (int k = 0; k < week::PRIZE_LEVELS; ++k) {
        const int64_t amount = std::llround(s.payoutPerRow[k] * 100);
        std::snprintf(line, sizeof line, "%5d %5lld %8lld %14s %13s", rows::MATCH_COUNT - k,
                      static_cast<long long>(s.rowsAt[k]), static_cast<long long>(std::llround(s.winners[k])),
                      week::KronorText(amount).c_str(), week::KronorText(s.rowsAt[k] * amount).c_str());
        text = line;
        if (estimate) {
            const double payout = settled.estimate->payoutPerRow[k];
            std::snprintf(line, sizeof line, " %13.2f %13s", settled.estimate->publicWinners[k],
                          payout > 0 ? EstimatedPayout(payout, 0).c_str() : "none");
            text += line;
        }
        std::printf("%s\n", text.c_str());
    }
    if (settled.rowPriceAssumed) std::printf("A row costs 1.00: no draw file gives the price of a row\n");
    std::printf("Winnings: %s kr on %lld rows costing %s kr (the operator's payouts)\n",
                week::KronorText(s.winningsOre).c_str(), static_cast<long long>(s.rows),
                week::KronorText(s.costOre).c_str());
    if (estimate)
        std::printf("Estimated winnings: %s kr\n",
                    week::KronorText(std::llround(settled.estimate->payout * 100)).c_str());
    return Finish(0);
}

// The model's figures of the result: the public's expected winners, the
// payout per row and the winnings.
int PrintEstimate(const Settled& settled) {
    const Settlement& s = settled.settlement;
    const week::ResultFigures& figures = *settled.estimate;
    PrintHeadAndCorrection(settled);
    char line[160];
    if (figures.probability > 0) {
        std::snprintf(line, sizeof line, "The result's chance by the odds: 1 in %.0f", 1.0 / figures.probability);
        std::printf("%s\n", line);
    }
    if (settled.jackpot > 0) std::printf("Jackpot %.2f kr added to the 13-right pool\n", settled.jackpot);
    std::printf("Right  Rows  Public's winners  Payout per row (estimated)\n");
    for (int k = 0; k < week::PRIZE_LEVELS; ++k) {
        std::snprintf(line, sizeof line, "%5d %5lld %17.2f  %s", rows::MATCH_COUNT - k,
                      static_cast<long long>(figures.ownRows[k]), figures.publicWinners[k],
                      EstimatedPayout(figures.payoutPerRow[k], settled.minPayout).c_str());
        std::printf("%s\n", line);
    }
    std::snprintf(line, sizeof line, "Estimated winnings: %.2f kr on %lld rows costing %.2f kr", figures.payout,
                  static_cast<long long>(s.rows), static_cast<double>(s.costOre) / 100);
    std::printf("%s\n", line);
    return Finish(0);
}

}  // namespace

bool SettleWeek(const CorrectWeekOptions& options, Settlement& settlement, int& status) {
    Settled settled;
    if (!Settle(options, settled, status)) return false;
    settlement = settled.settlement;
    return true;
}

int CorrectWeekCommand(const CorrectWeekOptions& options) {
    Settled settled;
    int status = 0;
    if (!Settle(options, settled, status)) return status;
    const int shown = options.json                ? PrintJson(settled)
                      : settled.settlement.actual ? PrintActual(settled)
                                                  : PrintEstimate(settled);
    if (shown != 0) return shown;
    // The week in the season, when these are its rows.
    const Settlement& s = settled.settlement;
    week::SeasonWeek played;
    played.game = week::Lower(s.game);
    played.draw = s.drawNumber;
    played.closes = s.closeDate;
    played.rows = s.rows;
    played.cost = s.costOre;
    played.best = s.bestRight;
    for (int k = 0; k < week::PRIZE_LEVELS; ++k) played.levels[k] = s.rowsAt[k];
    played.winnings = s.winningsOre;
    played.actual = s.actual;
    return Finish(SettleInSeason(played, options.uploadFile != nullptr, !settled.kept.empty(), options.json));
}

}  // namespace app
