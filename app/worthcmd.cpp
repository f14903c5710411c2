#include "app/worthcmd.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "app/cliio.h"
#include "rows/rowfile.h"
#include "rows/rowsystem.h"
#include "ui/printable.h"
#include "week/uploadfile.h"

namespace app {

namespace {}  // namespace

namespace {

std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", share * 100);
    return text;
}

std::string Kronor(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The rows of play1.pl1, every one complete, or of an upload file.
bool RowsToWeigh(const char* uploadFile, std::vector<week::Row>& rows, std::string& from, int& status) {
    if (uploadFile != nullptr) {
        from = InputName(uploadFile);
        return ReadUploadFile(uploadFile, rows, status);
    }
    from = rows::ROW_FILE_NAME;
    rows::RowSystem sys;  // this command's system, as play1.pl1 holds it
    if (!LoadSystem(sys, true, status)) return false;
    for (int r = 0; r < sys.RowCount; ++r) {
        week::Row row{};
        for (int m = 0; m < rows::MATCH_COUNT; ++m) {
            const rows::Sign s = sys.Cell(r, m);
            if (s < rows::SIGN_1 || s > rows::SIGN_2) {
                status = DataError(from + ": row " + std::to_string(r + 1) + " has no sign in match " +
                                   std::to_string(m + 1) + "; draw every row before weighing them");
                return false;
            }
            row[static_cast<size_t>(m)] = s;
        }
        rows.push_back(row);
    }
    return true;
}

void PrintHead(const week::WeekRead& week, const week::WorthModel& model) {
    std::string game = week.productName.empty() ? "Stryktipset" : week.productName;
    if (week.drawNumber > 0) game += ", draw " + std::to_string(week.drawNumber);
    std::printf(
        "%s: net sale %s kr, %.0f rows played; %s %% paid back, split %s/%s/%s/%s %%, at least %s kr a "
        "row\n",
        game.c_str(), Kronor(model.netSale).c_str(), model.publicRows, Percent(model.rules.returnShare).c_str(),
        Percent(model.rules.split[0]).c_str(), Percent(model.rules.split[1]).c_str(),
        Percent(model.rules.split[2]).c_str(), Percent(model.rules.split[3]).c_str(),
        Kronor(model.rules.minPayout).c_str());
    if (model.rules.jackpot > 0)
        std::printf("Jackpot %s kr added to the 13-right pool\n", Kronor(model.rules.jackpot).c_str());
}

int PrintWorth(const week::WeekRead& week, const week::WorthModel& model, const week::SystemWorth& worth,
               const std::string& from, bool json) {
    if (json) {
        nlohmann::ordered_json out;
        out["rows"] = worth.rows;
        out["cost"] = worth.cost;
        out["levels"] = nlohmann::ordered_json::array();
        for (int k = 0; k < week::PRIZE_LEVELS; ++k) {
            nlohmann::ordered_json level;
            level["right"] = rows::MATCH_COUNT - k;
            level["atLeastProbability"] = worth.atLeastProbability[k];
            level["expectedRows"] = worth.expectedRows[k];
            level["expectedPayout"] = worth.expectedPayout[k];
            out["levels"].push_back(level);
        }
        out["expectedReturn"] = worth.expectedReturn;
        out["returnRate"] = worth.returnRate;
        out["winAtLeastStakeProbability"] = worth.winAtLeastStakeProbability;
        std::printf("%s\n", out.dump().c_str());
        return Finish(0);
    }
    PrintHead(week, model);
    std::printf("%lld rows from %s, cost %s kr\n", static_cast<long long>(worth.rows), from.c_str(),
                Kronor(worth.cost).c_str());
    std::printf("Right  At least (best row)  Expected rows  Expected payout\n");
    for (int k = 0; k < week::PRIZE_LEVELS; ++k)
        std::printf("%5d  %17.6f %%  %13.6f  %12s kr\n", rows::MATCH_COUNT - k, worth.atLeastProbability[k] * 100,
                    worth.expectedRows[k], Kronor(worth.expectedPayout[k]).c_str());
    std::printf("Expected return %s kr, %.4f kr per krona staked\n", Kronor(worth.expectedReturn).c_str(),
                worth.returnRate);
    std::printf("Probability of winning at least the cost: %.6f %%\n", worth.winAtLeastStakeProbability * 100);
    return Finish(0);
}

int PrintTop(const week::WeekRead& week, const week::WorthModel& model, long count, bool json) {
    const std::vector<double> all = week::ReturnOfEveryRow(model);
    std::vector<uint32_t> codes(all.size());
    std::iota(codes.begin(), codes.end(), 0u);
    const auto top = codes.begin() + count;
    // The highest first; equal returns by the lower code.
    std::partial_sort(codes.begin(), top, codes.end(),
                      [&all](uint32_t a, uint32_t b) { return all[a] > all[b] || (all[a] == all[b] && a < b); });
    if (json) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (auto it = codes.begin(); it != top; ++it) {
            nlohmann::ordered_json row;
            row["row"] = rows::RowText(week::RowOfCode(*it));
            row["expectedReturn"] = all[*it];
            out.push_back(row);
        }
        std::printf("%s\n", nlohmann::ordered_json{{"top", out}}.dump().c_str());
        return Finish(0);
    }
    PrintHead(week, model);
    std::printf("The %ld rows of the highest expected return as a lone row (price %s kr):\n", count,
                Kronor(model.rowPrice).c_str());
    long rank = 0;
    for (auto it = codes.begin(); it != top; ++it)
        std::printf("%4ld  %s  %10.4f kr\n", ++rank, rows::RowText(week::RowOfCode(*it)).c_str(), all[*it]);
    return Finish(0);
}

}  // namespace

int ReadGameOptions(const GameOptions& options, GameOverrides& overrides) {
    int status = 0;
    if (options.returnPercent != nullptr) {
        double percent = 0;
        if (!AmountOption("return", options.returnPercent, percent, status)) return status;
        overrides.hasReturn = true;
        overrides.returnShare = percent / 100;
    }
    if (options.split != nullptr) {
        const std::string_view text = options.split;
        size_t start = 0;
        double sum = 0;
        int k = 0;
        bool good = true;
        for (; k < week::PRIZE_LEVELS && good; ++k) {
            const size_t end = text.find(',', start);
            if ((end == std::string_view::npos) != (k == week::PRIZE_LEVELS - 1)) good = false;
            double percent = 0;
            if (good &&
                !ParseAmount(text.substr(start, end == std::string_view::npos ? end : end - start), false, -1, percent))
                good = false;
            overrides.split[k] = percent / 100;
            sum += percent;
            start = end + 1;
        }
        if (!good)
            return UsageError(std::string("--split takes four percentages for 13, 12, 11 and 10 right, such as "
                                          "40,15,12,25, not '") +
                              ui::Printable(options.split, 30) + "'");
        if (sum > 100 + 1e-9)
            return UsageError("--split " + ui::Printable(options.split, 30) + " adds up to " + Percent(sum / 100) +
                              " %, above 100 %");
        overrides.hasSplit = true;
    }
    if (options.minPayout != nullptr) {
        if (!AmountOption("min-payout", options.minPayout, overrides.minPayout, status)) return status;
        overrides.hasMinPayout = true;
    }
    if (options.jackpot != nullptr && !AmountOption("jackpot", options.jackpot, overrides.jackpot, status))
        return status;
    return 0;
}

bool WeekModel(const week::WeekRead& week, const char* fileName, const GameOverrides& overrides,
               week::WorthModel& model, int& status) {
    week::GameRules rules;
    if (!week::RulesOfGame(week.productName, rules) && !(overrides.hasReturn && overrides.hasSplit)) {
        status = DataError(InputName(fileName) + ": productName '" + week.productName +
                           "' is a game whose payout radlot does not know; give --return and --split; nothing changed");
        return false;
    }
    if (overrides.hasReturn) rules.returnShare = overrides.returnShare;
    if (overrides.hasSplit)
        for (int k = 0; k < week::PRIZE_LEVELS; ++k) rules.split[k] = overrides.split[k];
    if (overrides.hasMinPayout) rules.minPayout = overrides.minPayout;
    rules.jackpot = overrides.jackpot;
    std::string problem;
    if (!week::ModelFromWeek(week, rules, model, problem)) {
        status = DataError(InputName(fileName) + ": " + problem + "; nothing changed");
        return false;
    }
    return true;
}

int WorthCommand(const WorthOptions& options) {
    if (options.weekFile == nullptr) return UsageError("worth takes --week FILE");
    long top = 0;
    if (options.top != nullptr) {
        int status = 0;
        if (!CountOption("top", options.top, top, status)) return status;
        if (options.uploadFile != nullptr) return UsageError("--top lists rows of its own: no upload FILE with it");
    }
    GameOverrides overrides;
    if (const int usage = ReadGameOptions(options.game, overrides); usage != 0) return usage;
    week::WeekRead week;
    int status = 0;
    if (!ReadWeekFile(options.weekFile, week, status)) return status;
    week::WorthModel model;
    if (!WeekModel(week, options.weekFile, overrides, model, status)) return status;
    if (top > 0) return PrintTop(week, model, top, options.json);
    std::vector<week::Row> rows;
    std::string from;
    if (!RowsToWeigh(options.uploadFile, rows, from, status)) return status;
    return PrintWorth(week, model, week::WorthOfRows(model, rows), from, options.json);
}

}  // namespace app
