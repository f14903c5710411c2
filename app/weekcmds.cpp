#include "app/weekcmds.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "app/cliio.h"
#include "app/seasoncmd.h"
#include "app/worthcmd.h"
#include "correct/correct.h"
#include "correct/reduce.h"
#include "correct/rsystem.h"
#include "generate/generator.h"
#include "generate/valuefilter.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/utf8.h"
#include "rows/rowfile.h"
#include "ui/session.h"
#include "week/season.h"
#include "week/targets.h"
#include "week/uploadfile.h"
#include "week/weekfile.h"
#include "week/weekgame.h"
#include "week/worth.h"

namespace app {

namespace {

// Text of a value in hundredths or tenths, as "54.6".
std::string Fixed(long value, int decimals) {
    char buffer[32];
    const long scale = decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
    std::snprintf(buffer, sizeof buffer, "%s%ld.%0*ld", value < 0 ? "-" : "", (value < 0 ? -value : value) / scale,
                  decimals, (value < 0 ? -value : value) % scale);
    return buffer;
}

// Half units as signs: 13 as "6.5", 6 as "3".
std::string HalfUnits(int16_t half) {
    std::string text = std::to_string(half / 2);
    if (half % 2 != 0) text = (half < 0 && half / 2 == 0 ? "-0" : text) + ".5";
    return text;
}

// The text padded with blanks to `width` characters (not bytes), or cut.
std::string Column(const std::string& text, size_t width) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < text.size() && chars < width; ++chars) {
        const size_t length = utf8::Decode(text, i).length;
        out.append(text, i, length);
        i += length;
    }
    out.append(width - chars, ' ');
    return out;
}

// Right-aligned in `width` characters (a longer text as it is).
std::string Right(const std::string& text, size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Every row the draw took within the rules, or how many it had to take as
// drawn when the tolerances reached their limit.
struct DrawCheck {
    int repeats = 0;                                         // rows equal to an earlier row
    int aboveLimit = 0;                                      // rows above the value limit
    int belowReturn = 0;                                     // rows below the least expected return
    double most = 0;                                         // the largest expected winners of a row
    double least = std::numeric_limits<double>::infinity();  // the smallest expected return of a row
};

DrawCheck CheckDrawnRows(const rows::RowSystem& sys, const generate::ValueFilter* value,
                         const generate::AtLeastByCode* minReturn) {
    DrawCheck check;
    for (int r = 0; r < sys.RowCount; ++r) {
        const rows::Sign* row = &sys.Cell(r, 0);
        if (generate::IsDuplicateRow(sys, static_cast<int16_t>(r))) ++check.repeats;
        if (value != nullptr) {
            if (!value->Within(row)) ++check.aboveLimit;
            check.most = std::max(check.most, value->ExpectedWinners(row));
        }
        if (minReturn != nullptr) {
            if (minReturn->Test().Passes(row))
                check.least = std::min(check.least, minReturn->values[generate::RowCodeOf(row)]);
            else
                ++check.belowReturn;
        }
    }
    return check;
}

// The value filter's setting from a week, or a problem.
bool ValueSettingFrom(const week::WeekRead& week, uint64_t maxWinners, generate::ValueFilterSetting& setting,
                      std::string& problem) {
    if (!week.hasNetSale || !week.hasRowPrice) {
        problem = std::string("no ") + (week.hasNetSale ? "rowPrice" : "currentNetSale") +
                  "; the value filter needs the net sale and the price of a row";
        return false;
    }
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        if (!week.matches[m].hasPublic) {
            problem = "event " + std::to_string(m + 1) +
                      " has no svenskaFolket; the value filter needs the public's play of every match";
            return false;
        }
        for (int k = 0; k < 3; ++k) setting.share[m][k] = static_cast<uint8_t>(week.matches[m].publicPercent[k]);
    }
    setting.netSale = week.netSale;
    setting.rowPrice = week.rowPrice;
    setting.maxWinners = maxWinners;
    return true;
}

// "1X2,1,X,...": 13 groups as reduce reads them, each one sign or all
// three; the full covers are SIGN_ALL.
bool RsystemGuards(const char* text, rows::Sign guard[rows::MATCH_COUNT], std::string& problem) {
    correct::GuardPattern guards{};
    if (!correct::ParseGuards(text, guards, problem)) return false;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        const uint8_t signs = guards[static_cast<size_t>(m)];
        if (signs == 7) {
            guard[m] = rows::SIGN_ALL;
        } else if (signs == 1 || signs == 2 || signs == 4) {
            guard[m] = signs == 1 ? rows::SIGN_1 : signs == 2 ? rows::SIGN_X : rows::SIGN_2;
        } else {
            problem = "match " + std::to_string(m + 1) +
                      ": a half guard; an R-system takes a single 1, X or 2, or 1X2 "
                      "for a full cover";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string WeekMatchLine(int m, const week::WeekMatch& match) {
    std::string line = Right(std::to_string(m + 1), 2) + "  " + Column(match.teams.empty() ? "-" : match.teams, 25);
    for (const int16_t perMille : match.perMille) line += Right(Fixed(perMille, 1), 6);
    long value[3] = {-1, -1, -1};  // hundredths; -1 when the public's share is unknown or 0
    int best = -1;
    for (int k = 0; k < 3; ++k) {
        line += Right(match.hasPublic ? std::to_string(match.publicPercent[k]) : "-", 4);
        if (match.hasPublic && match.publicPercent[k] > 0) {
            value[k] = (match.perMille[k] * 10L + match.publicPercent[k] / 2) / match.publicPercent[k];
            if (best < 0 || value[k] > value[best]) best = k;
        }
    }
    line += "  ";
    for (int k = 0; k < 3; ++k) line += Right(value[k] >= 0 ? Fixed(value[k], 2) : "-", 5) + (k == best ? "*" : " ");
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string SaveWeekGame(const week::WeekRead& week, const rows::RowSystem& sys) {
    week::WeekGame game;
    game.game = week.productName;
    game.drawNumber = week.drawNumber;
    for (int m = 0; m < rows::MATCH_COUNT; ++m)
        for (int k = 0; k < 3; ++k) game.odds[m][k] = sys.MatchOdds[m][k];
    const std::string text = week::WeekGameText(game);
    errno = 0;
    files::Result written = files::DONE;
    {
        const con::SignalsHeldBack held;
        written = files::Replace(week::WEEK_GAME_FILE_NAME, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    if (written == files::DONE) return std::string();
    return std::string(week::WEEK_GAME_FILE_NAME) + ": cannot be written" + Cause();
}

const char* GameOfWeek(const rows::RowSystem& sys, std::string& note) {
    constexpr const char* DEFAULT = "Stryktipset";
    const std::string name = week::WEEK_GAME_FILE_NAME;
    note.clear();
    std::vector<uint8_t> bytes;
    errno = 0;
    const files::Result read = files::ReadHead(week::WEEK_GAME_FILE_NAME, 4096, bytes);
    if (read == files::MISSING) return DEFAULT;
    week::WeekGame game;
    if (read != files::DONE && read != files::CLOSE_FAILED) {
        note = name + ": cannot be read" + Cause() + "; the game is Stryktipset";
        return DEFAULT;
    }
    if (!week::ReadWeekGameText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), game)) {
        note = name + ": not a week's game as radlot week writes it; the game is Stryktipset";
        return DEFAULT;
    }
    if (!week::SameOdds(game, sys.MatchOdds)) {
        note =
            name + ": its odds are not those in play1.pl1 (another week's, or changed since); the game is Stryktipset";
        return DEFAULT;
    }
    if (game.game.empty()) return DEFAULT;
    const char* line = week::UploadGameLine(game.game);
    if (line == nullptr)
        note = name + ": the week's game " + game.game + " has no upload file; the game is Stryktipset";
    return line == nullptr ? DEFAULT : line;
}

void SetTargetsFromOdds(rows::RowSystem& sys) {
    week::TargetsFromOdds(sys.MatchOdds, sys.SignTargets);
    for (int16_t& t : sys.SignTolerances) t = 1;
}

std::string TargetsText(const rows::RowSystem& sys) {
    std::string text;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) text += "  ";
        text += std::string("'") + rows::SIGN_LETTERS[k] + "' = " + HalfUnits(sys.SignTargets[k].halves) + "\u00b1" +
                std::to_string(sys.SignTolerances[k]);
    }
    return text;
}

std::string ExpectedText(const rows::RowSystem& sys) {
    int32_t milli[3];
    week::ExpectedSignCounts(sys.MatchOdds, milli);
    std::string text;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) text += "  ";
        text += std::string("'") + rows::SIGN_LETTERS[k] + "' = " + Fixed((milli[k] + 5) / 10, 2);
    }
    return text;
}

bool TargetsMissTheOdds(const rows::RowSystem& sys) {
    int32_t milli[3];
    week::ExpectedSignCounts(sys.MatchOdds, milli);
    for (int k = 0; k < 3; ++k) {
        // |expected - target / 2| > tolerance, in thousandths of a sign.
        const long gap = 2L * milli[k] - 1000L * sys.SignTargets[k].halves;
        if ((gap < 0 ? -gap : gap) > 2000L * sys.SignTolerances[k]) return true;
    }
    return false;
}

int WeekCommand(const char* fileName) {
    rows::RowSystem sys;  // this command's system, as play1.pl1 holds it
    week::WeekRead week;
    int status = 0;
    if (!ReadWeekFile(fileName, week, status)) return status;
    if (!LoadSystem(sys, false, status)) return status;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        for (int k = 0; k < 3; ++k) sys.MatchOdds[m][k] = week.matches[m].perMille[k];
        sys.SetManualOdds(static_cast<int16_t>(m));  // kept as odds typed in are
    }
    SetTargetsFromOdds(sys);
    if (const int saved = SaveSystem(sys); saved != 0) return saved;
    if (const std::string problem = SaveWeekGame(week, sys); !problem.empty())
        Note(problem + "; the export names the game only through --game");
    std::string head = std::string(rows::ROW_FILE_NAME) + ": ";
    if (!week.productName.empty()) head += week.productName + " ";
    if (week.drawNumber > 0) head += "draw " + std::to_string(week.drawNumber) + " ";
    head += "from " + InputName(fileName) + ", the odds of the 13 matches set by hand";
    std::printf("%s\n", head.c_str());
    std::printf("%s\n", ("    " + Column("", 25) + "   Probability %  Public %   Value (* best)").c_str());
    std::printf("%s\n", (" #  " + Column("Match", 25) + "     1     X     2   1   X   2      1     X     2").c_str());
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        const week::WeekMatch& match = week.matches[m];
        std::printf("%s%s\n", WeekMatchLine(m, match).c_str(),
                    match.fromPublic      ? "  no odds: the public's"
                    : match.fromStartOdds ? "  startOdds"
                                          : "");
    }
    if (week.rowPriceAssumed) std::printf("A row costs 1.00: the file gives no rowPrice\n");
    std::printf("Expected %s\nTargets  %s (the rows kept)\n", ExpectedText(sys).c_str(), TargetsText(sys).c_str());
    if (Finish(0) != 0) Note(std::string(rows::ROW_FILE_NAME) + ": the week was saved all the same");
    return 0;
}

int DrawCommand(const DrawOptions& options) {
    rows::RowSystem sys;  // this command's system, as play1.pl1 holds it
    generate::GeneratorConfig generator;
    long rows = 0;
    int status = 0;
    if (options.rows != nullptr && !CountOption("rows", options.rows, rows, status)) return status;
    const bool filtered = options.maxWinners != nullptr || options.minReturn != nullptr;
    if ((options.weekFile == nullptr) != !filtered)
        return UsageError("--week FILE goes with --max-winners W or --min-return R (or both)");
    if (options.game.Given() && options.minReturn == nullptr)
        return UsageError("--return, --split, --min-payout and --jackpot go with --min-return R");
    double winners = 0;
    if (options.maxWinners != nullptr && !AmountOption("max-winners", options.maxWinners, winners, status))
        return status;
    const auto maxWinners = static_cast<uint64_t>(std::llround(winners * 1000));  // thousandths
    double minReturn = 0;
    if (options.minReturn != nullptr && !AmountOption("min-return", options.minReturn, minReturn, status))
        return status;
    GameOverrides overrides;
    if (const int usage = ReadGameOptions(options.game, overrides); usage != 0) return usage;
    // The run's acceptance tests, which it is given and nothing else keeps.
    generate::Acceptance acceptance;
    std::optional<generate::ValueFilter> value;
    std::vector<double> returns;
    std::optional<generate::AtLeastByCode> leastReturn;
    if (options.weekFile != nullptr) {
        week::WeekRead week;
        if (!ReadWeekFile(options.weekFile, week, status)) return status;
        if (options.maxWinners != nullptr) {
            generate::ValueFilterSetting setting;
            std::string problem;
            if (!ValueSettingFrom(week, maxWinners, setting, problem))
                return DataError(InputName(options.weekFile) + ": " + problem + "; nothing changed");
            value.emplace(setting);
        }
        if (options.minReturn != nullptr) {
            week::WorthModel model;
            if (!WeekModel(week, options.weekFile, overrides, model, status)) return status;
            returns = week::ReturnOfEveryRow(model);
            leastReturn = generate::AtLeastByCode{returns.data(), minReturn};
        }
    }
    if (!LoadSystem(sys, false, status)) return status;
    if (rows > 0) sys.RowCount = static_cast<int16_t>(rows);
    if (value) acceptance.Add(value->Test());
    if (leastReturn) acceptance.Add(leastReturn->Test());
    // As the menu's "Alla rader" does, without the screen and the keyboard.
    sys.ClearAllRows();
    generator.random.SeedRandom(static_cast<uint16_t>(static_cast<uint64_t>(std::time(nullptr)) & 0xFFFF));
    generate::GeneratorRun run;
    run.mode = generate::GEN_ALL_ROWS;
    run.acceptance = &acceptance;
    generate::RunGenerator(sys, generator, run);
    const DrawCheck check = CheckDrawnRows(sys, value ? &*value : nullptr, leastReturn ? &*leastReturn : nullptr);
    if (check.aboveLimit > 0 || check.belowReturn > 0) {
        // A filter that cannot be met leaves play1.pl1 as it was.
        std::string what;
        if (check.aboveLimit > 0)
            what += std::to_string(check.aboveLimit) + " of the " + std::to_string(sys.RowCount) +
                    " rows would have more than " + options.maxWinners + " expected 13-right winners";
        if (check.belowReturn > 0)
            what += (what.empty() ? "" : "; ") + std::to_string(check.belowReturn) + " of the " +
                    std::to_string(sys.RowCount) + " rows would have an expected return under " + options.minReturn +
                    " kr";
        return DataError("the draw cannot be met: " + what + " (taken as drawn when the tolerances reached 9); " +
                         rows::ROW_FILE_NAME + " unchanged");
    }
    if (const int saved = SaveSystem(sys); saved != 0) return saved;
    std::printf("%s: %d rows drawn in %d draws\n", rows::ROW_FILE_NAME, sys.RowCount, run.draws);
    if (value) {
        char most[32];
        std::snprintf(most, sizeof most, "%.2f", check.most);
        std::printf("Every row has at most %s expected 13-right winners (the most %s)\n", options.maxWinners, most);
    }
    if (leastReturn) {
        char least[32];
        std::snprintf(least, sizeof least, "%.2f", check.least);
        std::printf("Every row has an expected return of at least %s kr (the least %s kr)\n", options.minReturn, least);
    }
    if (check.repeats > 0)
        Note("the draw cannot be met: rows were taken as drawn when the tolerances reached 9 (" +
             std::to_string(check.repeats) + " repeating an earlier row)");
    if (Finish(0) != 0) Note(std::string(rows::ROW_FILE_NAME) + ": the rows were saved all the same");
    return 0;
}

int RsystemCommand(const char* rText, const char* guardsText, const char* argv0) {
    rows::RowSystem sys;  // this command's system, as play1.pl1 holds it
    long r = 0;
    int status = 0;
    if (!CountOption("R", rText, r, status)) return status;
    rows::Sign guard[rows::MATCH_COUNT];
    std::string problem;
    if (!RsystemGuards(guardsText, guard, problem)) return UsageError(problem);
    if (correct::CountFullCovers(guard) != r)
        return UsageError("R-" + std::to_string(r) + " takes " + std::to_string(r) + " full covers 1X2; GUARDS has " +
                          std::to_string(correct::CountFullCovers(guard)));
    const auto r16 = static_cast<int16_t>(r);
    const int16_t rows = correct::ReducedRowCount(r16);
    ui::SetProgramDir(con::SelfPath(argv0).c_str());
    const std::string tableName = ui::ProgramDir() + "rtable." + std::to_string(r);
    std::unique_ptr<rows::Sign[]> table(new (std::nothrow)
                                            rows::Sign[static_cast<size_t>(rows) * static_cast<size_t>(r)]);
    if (!table) return DataError("no memory for the R-system table");
    errno = 0;
    if (correct::ReadReducedTable(table.get(), rows, r16) != files::DONE)
        return DataError(tableName + ": cannot be read" + Cause() + "; nothing changed");
    for (int i = 0; i < rows * r; ++i)
        if (table[i] < rows::SIGN_1 || table[i] > rows::SIGN_2)
            return DataError(tableName + ": damaged; nothing changed");
    if (!LoadSystem(sys, false, status)) return status;
    sys.RowCount = rows;
    sys.ClearAllRows();
    correct::FillReducedRows(sys, guard, table.get(), r16, rows);
    if (const int saved = SaveSystem(sys); saved != 0) return saved;
    std::printf("%s: R-%ld, %d rows: the table's rows in the %ld full covers, the %ld singles as given\n",
                rows::ROW_FILE_NAME, r, rows, r, rows::MATCH_COUNT - r);
    std::printf("Guarantee: at least 11 right whenever every single is right\n");
    if (Finish(0) != 0) Note(std::string(rows::ROW_FILE_NAME) + ": the rows were saved all the same");
    return 0;
}

}  // namespace app
