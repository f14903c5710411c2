#include "app/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "app/cliio.h"
#include "app/correctcmd.h"
#include "app/fetchcmds.h"
#include "app/reducecmd.h"
#include "app/seasoncmd.h"
#include "app/weekcmds.h"
#include "app/worthcmd.h"
#include "correct/correct.h"
#include "generate/generator.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "rows/rowfile.h"
#include "ui/printable.h"
#include "week/oddsfile.h"
#include "week/uploadfile.h"

namespace app {

#ifndef RADLOT_VERSION
#error "RADLOT_VERSION comes from the build"
#endif

namespace {

const char* const HELP =
    "Usage: radlot                   start the full-screen program (80x25 terminal)\n"
    "       radlot week FILE         read the week from the pools operator's draw\n"
    "                                data (JSON; - for standard input) into\n"
    "                                ./play1.pl1: the odds of the 13 matches and\n"
    "                                the sign targets they imply\n"
    "       radlot week --fetch [--game stryktipset|europatipset] [--draw N]\n"
    "                                fetch the game's open draw (the one that\n"
    "                                closes first; Stryktipset if not given), or\n"
    "                                draw N, from the pools operator, save it as\n"
    "                                ./GAME-N.json and read it as week FILE does\n"
    "       radlot odds FILE [--targets]\n"
    "                                read the week's percentages or decimal odds\n"
    "                                of the 13 matches from FILE (- for standard\n"
    "                                input) into ./play1.pl1; --targets also sets\n"
    "                                the sign targets from them\n"
    "       radlot draw [--rows N] [--week FILE --max-winners W]\n"
    "                   [--week FILE --min-return R [GAME OPTIONS]]\n"
    "                                draw every row of ./play1.pl1 (N rows, 2 to\n"
    "                                1008); with --week only rows with at most W\n"
    "                                expected 13-right winners by the public's\n"
    "                                play in FILE, and with an expected return of\n"
    "                                at least R kronor as a lone row\n"
    "       radlot worth --week FILE [UPLOAD] [--json] [GAME OPTIONS]\n"
    "                                what the rows of ./play1.pl1 (or of the\n"
    "                                upload file UPLOAD) are worth in the week's\n"
    "                                pool: each prize level's chance, expected\n"
    "                                rows and payout, the expected return\n"
    "       radlot worth --week FILE --top N [--json] [GAME OPTIONS]\n"
    "                                the N rows of the highest expected return\n"
    "                                GAME OPTIONS: --return P (percent paid back),\n"
    "                                --split A,B,C,D (percent for 13..10 right),\n"
    "                                --min-payout K (kronor), --jackpot KR\n"
    "                                (kronor added to the 13-right pool)\n"
    "       radlot rsystem R GUARDS  make the rows of ./play1.pl1 an R-system of\n"
    "                                R full covers (7..11); GUARDS is 13 groups\n"
    "                                such as 1X2,1,X,2,1X2,...\n"
    "       radlot reduce GUARDS [--guarantee G]\n"
    "                                compute a reduced system with at least G\n"
    "                                right (10, 11 or 12; 11 if not given)\n"
    "                                whenever every guarded sign holds, prove it\n"
    "                                and write it into ./play1.pl1; GUARDS is 13\n"
    "                                groups such as 1X2,1,X2,1X2,2,...\n"
    "       radlot export [-o FILE] [--game stryktipset|europatipset]\n"
    "                                write the rows of ./play1.pl1 as the pools\n"
    "                                operator's upload file, to standard output\n"
    "                                or to FILE; the game is the week's while\n"
    "                                its odds are kept (./play1.week), and a\n"
    "                                copy kept in ./season for the week it names\n"
    "       radlot correct RESULT [FILE]\n"
    "                                count the rows of ./play1.pl1 (or of the\n"
    "                                upload file FILE) with 13, 12, 11 and 10\n"
    "                                right against RESULT, such as 1X21X1121X2X1\n"
    "       radlot correct --week FILE [UPLOAD] [--json] [GAME OPTIONS]\n"
    "                                the same against the result in the draw\n"
    "                                file, with the public's expected winners,\n"
    "                                the payout per row and the winnings; or in\n"
    "                                the operator's result file, with the real\n"
    "                                winners, payouts and winnings (beside the\n"
    "                                estimate of the draw file {game}-{N}.json\n"
    "                                when it lies beside {game}-{N}-result.json);\n"
    "                                the rows kept for that week by the export\n"
    "                                when there are, and the week recorded in the\n"
    "                                season\n"
    "       radlot correct --week DRAW --result RESULT [UPLOAD] [--json]\n"
    "                                the real figures of the result file beside\n"
    "                                the estimate of the draw file\n"
    "       radlot correct --fetch [UPLOAD] [--game G --draw N] [--json]\n"
    "                      [GAME OPTIONS]\n"
    "                                fetch the result of the week's draw (as\n"
    "                                ./play1.week names it) or of draw N, save it\n"
    "                                as ./GAME-N-result.json and correct against\n"
    "                                it as correct --week FILE does\n"
    "       radlot season [--json]   the season: every week exported (kept in\n"
    "                                ./season) with its cost and winnings once\n"
    "                                correct has settled it, the running\n"
    "                                balance, the totals and a chart\n"
    "       radlot -h, --help        show this help\n"
    "       radlot -V, --version     show the version\n"
    "\n"
    "The fetch asks https://api.spela.svenskaspel.se, or the address in\n"
    "RADLOT_API; it waits at most 10 s for a connection and 30 s in all.\n"
    "Exit status: 0 done, 1 the data could not be used, 2 a usage error.\n"
    "The file formats are described in radlot(1).\n";

int Help() {
    std::fputs(HELP, stdout);
    return Finish(0);
}

int Version() {
    std::printf("%s\nCopyright (c) 2026 radlot developers. MIT license.\n", VersionLine().c_str());
    return Finish(0);
}

bool IsHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }

// The rows exported are the week's rows played: a copy is kept for the
// season when play1.week names the week. A copy that cannot be kept is said,
// and the export stands.
void KeepCopy(const rows::RowSystem& sys, const char* game, const std::string& text) {
    std::string kept;
    if (const std::string problem = KeepWeekCopy(sys, game, text, kept); !problem.empty()) Note(problem);
}

int Export(const char* outName, const char* gameName) {
    rows::RowSystem sys;  // this command's system, as play1.pl1 holds it
    const char* game = gameName == nullptr ? nullptr : week::UploadGameLine(gameName);
    if (gameName != nullptr && game == nullptr)
        return UsageError(std::string("--game is stryktipset or europatipset, not '") + ui::Printable(gameName, 20) +
                          "'");
    int status = 0;
    if (!LoadSystem(sys, true, status)) return status;
    if (game == nullptr) {
        // The game of the week that set the odds, unless --game names one.
        std::string note;
        game = GameOfWeek(sys, note);
        if (!note.empty()) Note(note);
    }
    int emptyRow = 0;
    int emptyMatch = 0;
    const std::string text = ExportText(sys, emptyRow, emptyMatch, game);
    if (text.empty())
        return DataError(std::string(rows::ROW_FILE_NAME) + ": row " + std::to_string(emptyRow) +
                         " has an empty cell (match " + std::to_string(emptyMatch) +
                         "); draw every row before the export");
    if (outName == nullptr || std::strcmp(outName, "-") == 0) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        const int shown = Finish(0);
        if (shown == 0) KeepCopy(sys, game, text);
        return shown;
    }
    if (files::SameFile(outName, rows::ROW_FILE_NAME))
        return DataError(std::string(outName) + ": is the row file itself; the export goes to another FILE");
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    errno = 0;
    files::Result written = files::DONE;
    {
        const con::SignalsHeldBack held;
        written = files::Replace(outName, bytes, text.size());
    }
    if (written == files::IN_USE)
        return DataError(std::string(outName) + ": cannot be written (in use by another program); left as it was");
    if (written != files::DONE)
        return DataError(std::string(outName) + ": cannot be written" + Cause() + "; left as it was");
    KeepCopy(sys, game, text);
    return 0;
}

int Odds(const char* fileName, bool targets) {
    rows::RowSystem sys;  // this command's system, as play1.pl1 holds it
    const std::string name = InputName(fileName);
    std::string text;
    std::string problem;
    if (!ReadTextFile(fileName, ODDS_FILE_LIMIT, ODDS_FILE_KIND, text, problem))
        return DataError(name + ": " + problem);
    const week::OddsFileRead read = week::ReadOddsText(text);
    if (!read.ok) {
        const std::string where = read.line > 0 ? "line " + std::to_string(read.line) + ": " : "";
        return DataError(name + ": " + where + read.problem + "; nothing changed");
    }
    int status = 0;
    if (!LoadSystem(sys, false, status)) return status;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        for (int k = 0; k < 3; ++k) sys.MatchOdds[m][k] = read.odds[m][k];
        sys.SetManualOdds(static_cast<int16_t>(m));  // kept as odds typed in are
    }
    if (targets) SetTargetsFromOdds(sys);
    if (const int saved = SaveSystem(sys); saved != 0) return saved;
    std::printf("%s: odds of the 13 matches from %s (%s), set by hand (percent for 1, X, 2):\n", rows::ROW_FILE_NAME,
                name.c_str(), read.decimalOdds ? "decimal odds" : "percentages");
    // Each match beside its text in the file, so that a wrong order shows.
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        std::printf("%2d", m + 1);
        for (const int16_t v : sys.MatchOdds[m]) std::printf("  %3d.%d", v / 10, v % 10);
        std::printf("%s%s\n", read.match[m].empty() ? "" : "  ", read.match[m].c_str());
    }
    if (targets)
        std::printf("Expected %s\nTargets  %s\n", ExpectedText(sys).c_str(), TargetsText(sys).c_str());
    else if (TargetsMissTheOdds(sys))
        std::printf("Expected %s\nbut the targets are %s: --targets sets them from the odds\n",
                    ExpectedText(sys).c_str(), TargetsText(sys).c_str());
    // The odds are in play1.pl1 now: a summary that cannot be written is
    // worth a word, but not a failure that would claim nothing changed.
    if (Finish(0) != 0) Note(std::string(rows::ROW_FILE_NAME) + ": the odds were saved all the same");
    return 0;
}

int Correct(const char* resultText, const char* fileName) {
    rows::Sign result[rows::MATCH_COUNT];
    if (!ParseResult(resultText, result))
        return UsageError(std::string("a result is 13 signs 1, X or 2, such as 1X21X1121X2X1, not '") +
                          ui::Printable(resultText, 20) + "'");
    std::vector<week::Row> rows;
    int status = 0;
    if (!RowsToCorrect(fileName, rows, status)) return status;
    PrintCorrection(result, rows);
    return Finish(0);
}

// The options a command takes: a long name, maybe a letter, and whether a
// value follows.
struct OptionSpec {
    const char* name;
    char letter;
    bool value;
};

// The arguments after the command: options first (or anywhere), then the
// operands; "--" ends the options.
struct CommandArgs {
    std::vector<const char*> operands;
    std::map<std::string, const char*> options;  // by long name; a flag's value is ""
    bool help = false;
    const char* Option(const char* name) const {
        const auto found = options.find(name);
        return found == options.end() ? nullptr : found->second;
    }
};

// False with a problem for an unknown option, one given twice or one without
// its value. Forms: --name VALUE, --name=VALUE, -l VALUE, -lVALUE.
bool SplitCommandArgs(int argc, char** argv, const std::vector<OptionSpec>& specs, CommandArgs& args,
                      std::string& problem) {
    bool options = true;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options || arg.size() < 2 || arg[0] != '-') {
            args.operands.push_back(argv[i]);
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        if (IsHelp(arg)) {
            args.help = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        const char* value = nullptr;
        for (const OptionSpec& s : specs) {
            const std::string full = std::string("--") + s.name;
            if (arg == full || (s.letter != 0 && arg.size() == 2 && arg[1] == s.letter)) {
                spec = &s;
            } else if (s.value && arg.starts_with(full + "=")) {
                spec = &s;
                value = argv[i] + full.size() + 1;
            } else if (s.value && s.letter != 0 && arg[1] == s.letter) {
                spec = &s;
                value = argv[i] + 2;
            }
            if (spec != nullptr) break;
        }
        if (spec == nullptr) {
            problem = "unknown option '" + ui::Printable(arg, 30) + "'";
            return false;
        }
        if (spec->value && value == nullptr) {
            if (i + 1 >= argc) {
                problem = "option '" + std::string(arg) + "' needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (args.options.count(spec->name) != 0) {
            problem = std::string("option --") + spec->name + " given twice";
            return false;
        }
        args.options[spec->name] = spec->value ? value : "";
    }
    return true;
}

}  // namespace

std::string VersionLine() {
    // One place for the line, so that what a build brings can follow the number.
    std::string line = "radlot ";
    line += RADLOT_VERSION;
    line += " (" + generate::GeneratorDescription(generate::GeneratorConfig{}) + ")";
    return line;
}

std::string ExportText(const rows::RowSystem& sys, int& emptyRow, int& emptyMatch, const char* game) {
    std::string text = std::string(game) + "\n";
    for (int r = 0; r < sys.RowCount; ++r) {
        text += 'E';
        for (int m = 0; m < rows::MATCH_COUNT; ++m) {
            const rows::Sign s = sys.Cell(r, m);
            if (s < rows::SIGN_1 || s > rows::SIGN_2) {
                emptyRow = r + 1;
                emptyMatch = m + 1;
                return std::string();
            }
            text += ',';
            text += rows::SIGN_LETTERS[s];
        }
        text += '\n';
    }
    return text;
}

bool ParseResult(const char* text, rows::Sign result[rows::MATCH_COUNT]) {
    if (std::strlen(text) != rows::MATCH_COUNT) return false;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        result[m] = rows::SignOfLetter(text[m]);
        if (result[m] == rows::SIGN_NONE) return false;
    }
    return true;
}

int RunCommandLine(int argc, char** argv) {
    // A write past a file-size limit fails as a write error (the save then
    // removes its temporary file) instead of ending the command.
    con::InstallSignalHandlers();
    const std::string_view command = argv[1];
    if (IsHelp(command) || command == "-V" || command == "--version") {
        if (argc > 2) return UsageError(std::string("'") + std::string(command) + "' takes no arguments");
        return IsHelp(command) ? Help() : Version();
    }
    // Each command: its options, and how many operands it takes.
    struct Command {
        const char* name;
        std::vector<OptionSpec> options;
        size_t fewest;
        size_t most;
        const char* operands;  // for the usage error
    };
    static const Command COMMANDS[] = {
        {"export", {{"output", 'o', true}, {"game", 0, true}}, 0, 0, "no FILE but through -o FILE"},
        {"odds", {{"targets", 0, false}}, 1, 1, "one FILE"},
        {"correct",
         {{"week", 0, true},
          {"result", 0, true},
          {"json", 0, false},
          {"fetch", 0, false},
          {"game", 0, true},
          {"draw", 0, true},
          {"return", 0, true},
          {"split", 0, true},
          {"min-payout", 0, true},
          {"jackpot", 0, true}},
         0,
         2,
         "a RESULT and maybe an upload FILE"},
        {"week", {{"fetch", 0, false}, {"game", 0, true}, {"draw", 0, true}}, 0, 1, "one FILE, or --fetch"},
        {"draw",
         {{"rows", 0, true},
          {"week", 0, true},
          {"max-winners", 0, true},
          {"min-return", 0, true},
          {"return", 0, true},
          {"split", 0, true},
          {"min-payout", 0, true},
          {"jackpot", 0, true}},
         0,
         0,
         "no operands"},
        {"worth",
         {{"week", 0, true},
          {"json", 0, false},
          {"top", 0, true},
          {"return", 0, true},
          {"split", 0, true},
          {"min-payout", 0, true},
          {"jackpot", 0, true}},
         0,
         1,
         "maybe an upload FILE"},
        {"season", {{"json", 0, false}}, 0, 0, "no operands"},
        {"rsystem", {}, 2, 2, "R and GUARDS"},
        {"reduce", {{"guarantee", 0, true}}, 1, 1, "GUARDS: 13 groups such as 1X2,1,X2,1X2,2,..."},
    };
    const Command* found = nullptr;
    for (const Command& c : COMMANDS)
        if (command == c.name) found = &c;
    if (found == nullptr) {
        if (command.starts_with("-")) return UsageError("unknown option '" + ui::Printable(command, 30) + "'");
        return UsageError("unknown command '" + ui::Printable(command, 30) + "'");
    }
    CommandArgs args;
    std::string problem;
    if (!SplitCommandArgs(argc, argv, found->options, args, problem)) return UsageError(problem);
    if (args.help) return Help();
    if (args.operands.size() < found->fewest || args.operands.size() > found->most)
        return UsageError(std::string(command) + " takes " + found->operands);
    const std::vector<const char*>& op = args.operands;
    if (command == "export") return Export(args.Option("output"), args.Option("game"));
    if (command == "odds") return Odds(op[0], args.Option("targets") != nullptr);
    const GameOptions game{args.Option("return"), args.Option("split"), args.Option("min-payout"),
                           args.Option("jackpot")};
    if (command == "correct" && args.Option("result") != nullptr && args.Option("week") == nullptr)
        return UsageError("--result RESULT goes with --week DRAW, the week's draw file");
    // Standard input is read once: the draw file and the upload file cannot both come from it.
    if (args.Option("week") != nullptr && std::strcmp(args.Option("week"), "-") == 0 && !op.empty() &&
        std::strcmp(op.back(), "-") == 0 && (command == "correct" || command == "worth"))
        return UsageError("standard input can be the draw file or the upload file, not both");
    const bool fetch = args.Option("fetch") != nullptr;
    const FetchOptions fetchOptions{args.Option("game"), args.Option("draw")};
    if ((command == "week" || command == "correct") && !fetch &&
        (fetchOptions.game != nullptr || fetchOptions.draw != nullptr))
        return UsageError("--game and --draw go with --fetch");
    if (command == "week" && fetch) {
        if (!op.empty()) return UsageError("week --fetch takes no FILE: it saves the draw as GAME-N.json");
        return WeekFetchCommand(fetchOptions);
    }
    if (command == "week" && op.empty()) return UsageError("week takes one FILE, or --fetch");
    if (command == "correct" && fetch) {
        if (args.Option("week") != nullptr || args.Option("result") != nullptr)
            return UsageError("correct takes --week FILE or --fetch, not both");
        if (op.size() > 1) return UsageError("correct --fetch takes no RESULT, only maybe an upload FILE");
        return CorrectFetchCommand(
            fetchOptions, {nullptr, nullptr, op.empty() ? nullptr : op[0], args.Option("json") != nullptr, game});
    }
    if (command == "correct" && args.Option("week") != nullptr) {
        if (op.size() > 1) return UsageError("correct --week FILE takes no RESULT, only maybe an upload FILE");
        if (args.Option("result") != nullptr && std::strcmp(args.Option("week"), "-") == 0 &&
            std::strcmp(args.Option("result"), "-") == 0)
            return UsageError("--week and --result cannot both be standard input");
        return CorrectWeekCommand({args.Option("week"), args.Option("result"), op.empty() ? nullptr : op[0],
                                   args.Option("json") != nullptr, game});
    }
    if (command == "correct" && game.Given())
        return UsageError("--return, --split, --min-payout and --jackpot go with correct --week FILE or --fetch");
    if (command == "correct" && args.Option("json") != nullptr)
        return UsageError("--json goes with correct --week FILE or --fetch");
    if (command == "correct" && op.empty()) return UsageError("correct takes a RESULT and maybe an upload FILE");
    if (command == "correct") return Correct(op[0], op.size() > 1 ? op[1] : nullptr);
    if (command == "week") return WeekCommand(op[0]);
    if (command == "season") return SeasonCommand(args.Option("json") != nullptr);
    if (command == "draw")
        return DrawCommand(
            {args.Option("rows"), args.Option("week"), args.Option("max-winners"), args.Option("min-return"), game});
    if (command == "worth")
        return WorthCommand({args.Option("week"), op.empty() ? nullptr : op[0], args.Option("top"),
                             args.Option("json") != nullptr, game});
    if (command == "reduce") return ReduceCommand(op[0], args.Option("guarantee"), argv[0]);
    return RsystemCommand(op[0], op[1], argv[0]);
}

}  // namespace app
