/*
 * Turns the arguments of one radlot call into a single job and an exit status. RunCommandLine
 * looks the command up in the table that Commands builds, SplitCommandArgs sorts the remaining
 * arguments into operands and options, and the entry's function pointer leads to a Run function,
 * which checks what may be combined before it starts the work. The usage hints, the help and the
 * list of options come from that same table. An option named there must also be known to
 * FindOption, because the pointer it returns is dereferenced at once. SetUsage has to come before
 * anything that can end in UsageError, which prints the text set last.
 */
#include "app/cli.h"

#include <algorithm>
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

// The status comes from Finish, so a version line that cannot reach standard output ends in 1, not
// 0.
int Version() {
    std::printf("%s\nCopyright (c) 2026 radlot developers. MIT license.\n", VersionLine().c_str());
    return Finish(0);
}

bool IsHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }

// The rows exported are the week's rows played: a copy is kept for the
// season when play1.week names the week. A copy that cannot be kept is said,
// and the export stands.
void KeepCopy(const rows::RowSystem& sys, const char* game, const std::string& text) {
    // The call fills this in, but nothing here reads it: just a problem is worth a message.
    std::string kept;
    if (const std::string problem = KeepWeekCopy(sys, game, text, kept); !problem.empty()) Note(problem);
}

// Builds the whole text in memory before anything is written, so a row with an empty cell leaves
// the target as it was. A null outName or "-" means standard output, and a null gameName means
// that --game was not given.
int Export(const char* outName, const char* gameName) {
    rows::RowSystem sys;  // this command's system, as play1.pl1 holds it
    // Null has two meanings that the next test tells apart: no --game at all, or a name that is
    // not one of the two games.
    const char* game = gameName == nullptr ? nullptr : week::UploadGameLine(gameName);
    if (gameName != nullptr && game == nullptr)
        return UsageError(std::string("--game is stryktipset or europatipset, not '") + ui::Printable(gameName, 20) +
                          "'");
    int status = 0;
    // The row file is required here: without one there is nothing to export, and LoadSystem has
    // already printed the message when it returns false.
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
    // A good text starts with the game's line even when there are no rows, so an empty one can
    // only mean an empty cell. The two numbers are counted from 1 and go into the message as they
    // are.
    if (text.empty())
        return DataError(std::string(rows::ROW_FILE_NAME) + ": row " + std::to_string(emptyRow) +
                         " has an empty cell (match " + std::to_string(emptyMatch) +
                         "); draw every row before the export");
    if (outName == nullptr || std::strcmp(outName, "-") == 0) {
        // The result of fwrite is not looked at here because Finish flushes the stream and asks it
        // for errors. The copy for the season waits for that answer, so rows that did not get out
        // are not kept as exported.
        std::fwrite(text.data(), 1, text.size(), stdout);
        const int shown = Finish(0);
        if (shown == 0) KeepCopy(sys, game, text);
        return shown;
    }
    // Without this test, -o with the row file's own name would replace the system by its upload
    // text.
    if (files::SameFile(outName, rows::ROW_FILE_NAME))
        return DataError(std::string(outName) + ": is the row file itself; the export goes to another FILE");
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // Cleared so that Cause, further down, names a reason that belongs to this write and not one
    // left by an earlier call.
    errno = 0;
    files::Result written = files::DONE;
    {
        // Lives until the end of this inner block, so the signals are held back for the
        // replacement alone and not for the messages and the season copy that follow.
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

// Works in the order read, check, load, change, save. The odds file is read and checked as a whole
// before the system is loaded, so a bad line cannot leave play1.pl1 with the odds of some matches
// new and others old.
int Odds(const char* fileName, bool targets) {
    rows::RowSystem sys;  // this command's system, as play1.pl1 holds it
    const std::string name = InputName(fileName);
    std::string text;
    std::string problem;
    if (!ReadTextFile(fileName, ODDS_FILE_LIMIT, ODDS_FILE_KIND, text, problem))
        return DataError(name + ": " + problem);
    const week::OddsFileRead read = week::ReadOddsText(text);
    if (!read.ok) {
        // A line number of 0 means that the problem belongs to no single line, and the message
        // then leaves the place out.
        const std::string where = read.line > 0 ? "line " + std::to_string(read.line) + ": " : "";
        return DataError(name + ": " + where + read.problem + "; nothing changed");
    }
    int status = 0;
    // The row file may be absent here: LoadSystem then returns true with the initial system, and
    // the save below writes the first play1.pl1.
    if (!LoadSystem(sys, false, status)) return status;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        for (int k = 0; k < 3; ++k) sys.MatchOdds[m][k] = read.odds[m][k];
        sys.SetManualOdds(static_cast<int16_t>(m));  // kept as odds typed in are
    }
    // Comes after the loop because the targets are worked out from the odds in sys, and before the
    // save so that odds and targets reach the file together.
    if (targets) SetTargetsFromOdds(sys);
    // Returns before the summary, which would otherwise report odds that are not in the file.
    if (const int saved = SaveSystem(sys); saved != 0) return saved;
    std::printf("%s: odds of the 13 matches from %s (%s), set by hand (percent for 1, X, 2):\n", rows::ROW_FILE_NAME,
                name.c_str(), read.decimalOdds ? "decimal odds" : "percentages");
    // Each match beside its text in the file, so that a wrong order shows.
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        std::printf("%2d", m + 1);
        // Odds are whole numbers in tenths of a percent: 455 prints as 455 / 10 = 45, a point and
        // 455 % 10 = 5, thus 45.5.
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

// The result is parsed before any rows are read, so a mistyped RESULT is a usage error with status
// 2 even when the rows could not be read either. A null fileName means the rows of play1.pl1.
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

// The arguments after the command: options first (or anywhere), then the
// operands; "--" ends the options.
struct CommandArgs {
    // These point into argv and are not copies, as are the option values below, so they hold as
    // long as argv does.
    std::vector<const char*> operands;
    std::map<std::string, const char*> options;  // by long name; a flag's value is ""
    bool help = false;
    // Null means not given. A flag that was given has "" and --name= also gives an empty value, so
    // callers have to test for null and not for emptiness.
    const char* Option(const char* name) const {
        const auto found = options.find(name);
        return found == options.end() ? nullptr : found->second;
    }
    // Null for an operand that was left out, which lets the Run functions pass an optional FILE on
    // without asking first.
    const char* Operand(size_t i) const { return i < operands.size() ? operands[i] : nullptr; }
    bool Flag(const char* name) const { return Option(name) != nullptr; }
    // Filled by position: the order return, split, min-payout, jackpot has to match the fields of
    // GameOptions.
    GameOptions Game() const { return {Option("return"), Option("split"), Option("min-payout"), Option("jackpot")}; }
};

// One way of calling a command: the synopsis after "radlot " (a line break
// continues it under the command's operands) and what it does, in lines.
struct Form {
    const char* synopsis;
    const char* description;
};

// A command: its name, its forms, its options (by their names in the table
// of options), how many operands it takes and how the usage error says so,
// and what runs it.
struct Command {
    const char* name;
    std::vector<Form> forms;
    // These also decide what the command accepts: SplitCommandArgs compares with this list alone,
    // so an option of another command is unknown here.
    std::vector<const char*> options;
    // Both bounds are inclusive and are checked by RunCommandLine before run is called. A command
    // whose forms differ has the widest range here and narrows it in its Run function.
    size_t fewest;
    size_t most;
    const char* operands;
    // Returns the exit status. argv0 is the program's name as it was called; rsystem and reduce
    // pass it on and the others ignore it.
    int (*run)(const CommandArgs& args, const char* argv0);
};

bool StandardInputTwice(const CommandArgs& args) {
    // Standard input is read once: the draw file and the upload file cannot both come from it.
    const char* week = args.Option("week");
    // True for a call such as worth --week - -, where the last operand is the upload file. Both
    // strings are tested for null or absence before they are compared.
    return week != nullptr && std::strcmp(week, "-") == 0 && !args.operands.empty() &&
           std::strcmp(args.operands.back(), "-") == 0;
}

// --game and --draw of a command that can fetch.
bool FetchOnly(const CommandArgs& args, int& status) {
    // True means that the command may go on. The status is written just when the answer is false,
    // so the caller has to return it at once.
    if (args.Flag("fetch") || (args.Option("game") == nullptr && args.Option("draw") == nullptr)) return true;
    status = UsageError("--game and --draw go with --fetch");
    return false;
}

// The table lets none or one operand through because FILE and --fetch exclude each other; which of
// the two is right is decided here.
int RunWeek(const CommandArgs& args, const char* /*argv0*/) {
    int status = 0;
    if (!FetchOnly(args, status)) return status;
    if (args.Flag("fetch")) {
        if (!args.operands.empty()) return UsageError("week --fetch takes no FILE: it saves the draw as GAME-N.json");
        return WeekFetchCommand({args.Option("game"), args.Option("draw")});
    }
    if (args.operands.empty()) return UsageError("week takes one FILE, or --fetch");
    return WeekCommand(args.Operand(0));
}

// The table asks for exactly one operand, so Operand(0) cannot be null here. RunRsystem and
// RunReduce rely on their counts in the same way.
int RunOdds(const CommandArgs& args, const char* /*argv0*/) { return Odds(args.Operand(0), args.Flag("targets")); }

int RunDraw(const CommandArgs& args, const char* /*argv0*/) {
    return DrawCommand(
        {args.Option("rows"), args.Option("week"), args.Option("max-winners"), args.Option("min-return"), args.Game()});
}

int RunWorth(const CommandArgs& args, const char* /*argv0*/) {
    // Checked before any reading starts, since the second reader would find standard input already
    // used up.
    if (StandardInputTwice(args)) return UsageError("standard input can be the draw file or the upload file, not both");
    return WorthCommand({args.Option("week"), args.Operand(0), args.Option("top"), args.Flag("json"), args.Game()});
}

int RunRsystem(const CommandArgs& args, const char* argv0) {
    return RsystemCommand(args.Operand(0), args.Operand(1), argv0);
}

int RunReduce(const CommandArgs& args, const char* argv0) {
    return ReduceCommand(args.Operand(0), args.Option("guarantee"), argv0);
}

int RunExport(const CommandArgs& args, const char* /*argv0*/) {
    return Export(args.Option("output"), args.Option("game"));
}

// Chooses between three forms: --fetch, --week FILE and a plain RESULT. What holds for more than
// one form is checked first, then each form checks its own operands. The first operand is an
// upload file in the first two forms but the RESULT in the third, so it must not be read before
// the form is known.
int RunCorrect(const CommandArgs& args, const char* /*argv0*/) {
    const std::vector<const char*>& op = args.operands;
    const GameOptions game = args.Game();
    if (args.Option("result") != nullptr && args.Option("week") == nullptr)
        return UsageError("--result RESULT goes with --week DRAW, the week's draw file");
    if (StandardInputTwice(args)) return UsageError("standard input can be the draw file or the upload file, not both");
    int status = 0;
    if (!FetchOnly(args, status)) return status;
    if (args.Flag("fetch")) {
        if (args.Option("week") != nullptr || args.Option("result") != nullptr)
            return UsageError("correct takes --week FILE or --fetch, not both");
        if (op.size() > 1) return UsageError("correct --fetch takes no RESULT, only maybe an upload FILE");
        // The nulls stand where the --week call below has its week file and result file: with
        // --fetch there is neither, and the draw is named by the first argument instead.
        return CorrectFetchCommand({args.Option("game"), args.Option("draw")},
                                   {nullptr, nullptr, args.Operand(0), args.Flag("json"), game});
    }
    if (args.Option("week") != nullptr) {
        // The table allows two operands for the form RESULT FILE, so the limit of one for this
        // form has to be kept here.
        if (op.size() > 1) return UsageError("correct --week FILE takes no RESULT, only maybe an upload FILE");
        if (args.Option("result") != nullptr && std::strcmp(args.Option("week"), "-") == 0 &&
            std::strcmp(args.Option("result"), "-") == 0)
            return UsageError("--week and --result cannot both be standard input");
        return CorrectWeekCommand(
            {args.Option("week"), args.Option("result"), args.Operand(0), args.Flag("json"), game});
    }
    // A plain RESULT leads to counts of rows and to no payouts, so options about the pool are
    // refused instead of being ignored without a word.
    if (game.Given())
        return UsageError("--return, --split, --min-payout and --jackpot go with correct --week FILE or --fetch");
    if (args.Flag("json")) return UsageError("--json goes with correct --week FILE or --fetch");
    // The table's lower bound is 0, since --week and --fetch need no operand; this form needs one,
    // and op[0] is read below.
    if (op.empty()) return UsageError("correct takes a RESULT and maybe an upload FILE");
    return Correct(op[0], args.Operand(1));
}

int RunSeason(const CommandArgs& args, const char* /*argv0*/) { return SeasonCommand(args.Flag("json")); }

// The table is built at the first call and lasts until the program ends, so RunCommandLine can
// keep a pointer to an entry.
const std::vector<Command>& Commands() {
    // Each entry is filled by position: name, forms, options, fewest and most operands, their
    // wording, and the function. The order of the entries is the order in the usage line and the
    // help. A command needs at least one form, because UsageLines cuts the indent off the first
    // one.
    static const std::vector<Command> COMMANDS = {
        {"week",
         {{"week FILE",
           "read the week from the pools operator's draw\n"
           "data (JSON; - for standard input) into\n"
           "./play1.pl1: the odds of the 13 matches and\n"
           "the sign targets they imply"},
          {"week --fetch [--game stryktipset|europatipset] [--draw N]",
           "fetch the game's open draw (the one that\n"
           "closes first; Stryktipset if not given), or\n"
           "draw N, from the pools operator, save it as\n"
           "./GAME-N.json and read it as week FILE does"}},
         {"fetch", "game", "draw"},
         0,
         1,
         "one FILE, or --fetch",
         RunWeek},
        {"odds",
         {{"odds FILE [--targets]",
           "read the week's percentages or decimal odds\n"
           "of the 13 matches from FILE (- for standard\n"
           "input) into ./play1.pl1; --targets also sets\n"
           "the sign targets from them"}},
         {"targets"},
         1,
         1,
         "one FILE",
         RunOdds},
        {"draw",
         {{"draw [--rows N] [--week FILE --max-winners W]\n[--week FILE --min-return R [GAME OPTIONS]]",
           "draw every row of ./play1.pl1 (N rows, 2 to\n"
           "1008); with --week only rows with at most W\n"
           "expected 13-right winners by the public's\n"
           "play in FILE, and with an expected return of\n"
           "at least R kronor as a lone row"}},
         {"rows", "week", "max-winners", "min-return", "return", "split", "min-payout", "jackpot"},
         0,
         0,
         "no operands",
         RunDraw},
        {"worth",
         {{"worth --week FILE [UPLOAD] [--json] [GAME OPTIONS]",
           "what the rows of ./play1.pl1 (or of the\n"
           "upload file UPLOAD) are worth in the week's\n"
           "pool: each prize level's chance, expected\n"
           "rows and payout, the expected return"},
          {"worth --week FILE --top N [--json] [GAME OPTIONS]",
           "the N rows of the highest expected return\n"
           "GAME OPTIONS: --return P (percent paid back),\n"
           "--split A,B,C,D (percent for 13..10 right),\n"
           "--min-payout K (kronor), --jackpot KR\n"
           "(kronor added to the 13-right pool)"}},
         {"week", "json", "top", "return", "split", "min-payout", "jackpot"},
         0,
         1,
         "maybe an upload FILE",
         RunWorth},
        {"rsystem",
         {{"rsystem R GUARDS",
           "make the rows of ./play1.pl1 an R-system of\n"
           "R full covers (7..11); GUARDS is 13 groups\n"
           "such as 1X2,1,X,2,1X2,..."}},
         {},
         2,
         2,
         "R and GUARDS",
         RunRsystem},
        {"reduce",
         {{"reduce GUARDS [--guarantee G]",
           "compute a reduced system with at least G\n"
           "right (10, 11 or 12; 11 if not given)\n"
           "whenever every guarded sign holds, prove it\n"
           "and write it into ./play1.pl1; GUARDS is 13\n"
           "groups such as 1X2,1,X2,1X2,2,..."}},
         {"guarantee"},
         1,
         1,
         "GUARDS: 13 groups such as 1X2,1,X2,1X2,2,...",
         RunReduce},
        {"export",
         {{"export [-o FILE] [--game stryktipset|europatipset]",
           "write the rows of ./play1.pl1 as the pools\n"
           "operator's upload file, to standard output\n"
           "or to FILE; the game is the week's while\n"
           "its odds are kept (./play1.week), and a\n"
           "copy kept in ./season for the week it names"}},
         {"output", "game"},
         0,
         0,
         "no FILE but through -o FILE",
         RunExport},
        {"correct",
         {{"correct RESULT [FILE]",
           "count the rows of ./play1.pl1 (or of the\n"
           "upload file FILE) with 13, 12, 11 and 10\n"
           "right against RESULT, such as 1X21X1121X2X1"},
          {"correct --week FILE [UPLOAD] [--json] [GAME OPTIONS]",
           "the same against the result in the draw\n"
           "file, with the public's expected winners,\n"
           "the payout per row and the winnings; or in\n"
           "the operator's result file, with the real\n"
           "winners, payouts and winnings (beside the\n"
           "estimate of the draw file {game}-{N}.json\n"
           "when it lies beside {game}-{N}-result.json);\n"
           "the rows kept for that week by the export\n"
           "when there are, and the week recorded in the\n"
           "season"},
          {"correct --week DRAW --result RESULT [UPLOAD] [--json]",
           "the real figures of the result file beside\n"
           "the estimate of the draw file"},
          {"correct --fetch [UPLOAD] [--game G --draw N] [--json]\n[GAME OPTIONS]",
           "fetch the result of the week's draw (as\n"
           "./play1.week names it) or of draw N, save it\n"
           "as ./GAME-N-result.json and correct against\n"
           "it as correct --week FILE does"}},
         {"week", "result", "json", "fetch", "game", "draw", "return", "split", "min-payout", "jackpot"},
         0,
         2,
         "a RESULT and maybe an upload FILE",
         RunCorrect},
        {"season",
         {{"season [--json]",
           "the season: every week exported (kept in\n"
           "./season) with its cost and winnings once\n"
           "correct has settled it, the running\n"
           "balance, the totals and a chart"}},
         {"json"},
         0,
         0,
         "no operands",
         RunSeason},
    };
    return COMMANDS;
}

// The column where the help's descriptions start.
constexpr size_t DESCRIPTION_COLUMN = 32;
// Has to stay as long as "Usage: ", 7 characters: UsageLines cuts this many from the front and
// puts that word in their place, which keeps the first line level with the others.
const char* const INDENT = "       ";  // under "Usage: "

// A form in the help: "       radlot SYNOPSIS", its lines continued under the
// command's operands, then the description beside a short synopsis or under
// a long one. Without descriptions, the synopsis alone.
std::string FormText(const char* command, const Form& form, bool described) {
    const std::string synopsis = form.synopsis;
    // For the command week this is 7 + 7 + 4 + 1 = 19 blanks, which puts a continued line right
    // under the first character after "radlot week ".
    const std::string under(std::strlen(INDENT) + std::strlen("radlot ") + std::strlen(command) + 1, ' ');
    std::string text = std::string(INDENT) + "radlot ";
    for (const char c : synopsis) text += c == '\n' ? "\n" + under : std::string(1, c);
    if (!described) return text + "\n";
    std::string description = form.description;
    const std::string margin(DESCRIPTION_COLUMN, ' ');
    // The length of the last line so far. For week FILE it is 7 + 7 + 9 = 23, so the description
    // follows after 9 blanks; odds FILE [--targets] reaches 35 and has its description on the next
    // line.
    const size_t lastLine = text.size() - (text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    // At least two blanks must remain between synopsis and description. A synopsis of several
    // lines has its description below it however short its last line is.
    if (synopsis.find('\n') == std::string::npos && lastLine + 2 <= DESCRIPTION_COLUMN)
        text += std::string(DESCRIPTION_COLUMN - lastLine, ' ');
    else
        text += "\n" + margin;
    for (const char c : description) text += c == '\n' ? "\n" + margin : std::string(1, c);
    return text + "\n";
}

// "Usage: " in place of the first line's indent.
std::string UsageLines(const std::string& text) { return "Usage: " + text.substr(std::strlen(INDENT)); }

std::string WholeHelp() {
    // The empty synopsis stands for radlot called without arguments. UsageLines goes round this
    // first entry alone, so "Usage: " appears once.
    std::string text = UsageLines(FormText("", {"", "start the full-screen program (80x25 terminal)"}, true));
    for (const Command& c : Commands())
        for (const Form& form : c.forms) text += FormText(c.name, form, true);
    text += FormText("", {"-h, --help", "show this help"}, true);
    text += FormText("", {"-V, --version", "show the version"}, true);
    text +=
        "\n"
        "The fetch asks https://api.spela.svenskaspel.se, or the address in\n"
        "RADLOT_API; it waits at most 10 s for a connection and 30 s in all.\n"
        "Exit status: 0 done, 1 the data could not be used, 2 a usage error.\n"
        "The file formats are described in radlot(1).\n";
    return text;
}

// The usage of one command: its forms alone.
std::string CommandUsage(const Command& command) {
    std::string text;
    for (const Form& form : command.forms) text += FormText(command.name, form, false);
    // Every line from FormText starts with the indent or a margin, and the first one's indent
    // makes room for "Usage: ".
    return UsageLines(text);
}

// The help of one command: its forms with what they do, and its options.
std::string CommandHelp(const Command& command) {
    std::string text;
    for (const Form& form : command.forms) text += FormText(command.name, form, true);
    text = UsageLines(text);
    if (!command.options.empty()) {
        text += "\nOptions:\n";
        for (const char* name : command.options) {
            const OptionSpec& spec = *FindOption(name);
            std::string label = "  " + OptionLabel(spec);
            // The label -o, --output FILE takes 19 characters with its two leading blanks, so 13
            // more reach the column. A label longer than 30 has its help start on a new line.
            label += label.size() + 2 <= DESCRIPTION_COLUMN ? std::string(DESCRIPTION_COLUMN - label.size(), ' ')
                                                            : "\n" + std::string(DESCRIPTION_COLUMN, ' ');
            // Wrapped at the 80th column, under the column of the descriptions.
            size_t column = DESCRIPTION_COLUMN;
            const std::string help = OptionHelp(spec);
            for (size_t at = 0; at < help.size();) {
                // After the last word find returns npos, and the minimum turns that into the end
                // of the text; at then becomes size + 1 and ends the loop.
                const size_t blank = std::min(help.find(' ', at), help.size());
                const size_t length = blank - at;
                // A word at the start of a line is put there whatever its length, which avoids an
                // empty line before a very long word. Otherwise the blank before it counts too: at
                // column 70 a word of 9 still fits, 70 + 1 + 9 = 80, and one of 10 goes to the
                // next line.
                if (column > DESCRIPTION_COLUMN && column + 1 + length > 80) {
                    label += "\n" + std::string(DESCRIPTION_COLUMN, ' ');
                    column = DESCRIPTION_COLUMN;
                } else if (column > DESCRIPTION_COLUMN) {
                    label += ' ';
                    ++column;
                }
                label.append(help, at, length);
                column += length;
                at = blank + 1;
            }
            text += label + "\n";
        }
    }
    text += "\nExit status: 0 done, 1 the data could not be used, 2 a usage error.\n";
    return text;
}

// The hint shown until the command is known; after that CommandUsage takes its place.
std::string ProgramUsage() {
    std::string names;
    for (const Command& c : Commands()) names += std::string(names.empty() ? "" : " | ") + c.name;
    return "Usage: radlot [" + names + "] ...\n" + INDENT + "radlot --help | --version\n";
}

// False with a problem for an unknown option, one given twice or one without
// its value. Forms: --name VALUE, --name=VALUE, -l VALUE, -lVALUE.
bool SplitCommandArgs(int argc, char** argv, const Command& command, CommandArgs& args, std::string& problem) {
    // Turns false at "--", and from there on every argument is an operand even if it starts with a
    // dash.
    bool options = true;
    // Starts at 2 because argv[0] is the program and argv[1] the command.
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is shorter than 2 and so counts as an operand, which is how standard input is
        // named.
        if (!options || arg.size() < 2 || arg[0] != '-') {
            args.operands.push_back(argv[i]);
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        // The scan goes on after a request for help, so an unknown option beside it is still
        // reported.
        if (IsHelp(arg)) {
            args.help = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        const char* value = nullptr;
        for (const char* name : command.options) {
            const OptionSpec& s = *FindOption(name);
            // A flag matches in its bare form alone: --json=x fits none of the branches and is
            // reported as an unknown option.
            const bool takesValue = s.kind != OptionKind::FLAG;
            const std::string full = std::string("--") + s.name;
            if (arg == full || (s.letter != 0 && arg.size() == 2 && arg[1] == s.letter)) {
                spec = &s;
            } else if (takesValue && arg.starts_with(full + "=")) {
                spec = &s;
                // For --rows=20 the name with its dashes is 6 characters, and one more skips the
                // equals sign, so the value points at 20 inside argv.
                value = argv[i] + full.size() + 1;
            } else if (takesValue && s.letter != 0 && arg[1] == s.letter) {
                spec = &s;
                // The value joined to its letter: -oFILE gives FILE.
                value = argv[i] + 2;
            }
            if (spec != nullptr) break;
        }
        if (spec == nullptr) {
            problem = "unknown option '" + ui::Printable(arg, 30) + "'";
            return false;
        }
        if (spec->kind != OptionKind::FLAG && value == nullptr) {
            // The next argument is taken as the value whatever it looks like, so that --week -
            // works; just the end of the arguments is an error.
            if (i + 1 >= argc) {
                problem = "option '" + std::string(arg) + "' needs a value";
                return false;
            }
            // Moves i on as well, or the value would be read a second time as an operand.
            value = argv[++i];
        }
        // The key is the long name, so -o A --output B is found to be the same option given twice.
        if (args.options.count(spec->name) != 0) {
            problem = std::string("option --") + spec->name + " given twice";
            return false;
        }
        // A flag is stored as "" and not as null, because Flag takes null for not given.
        args.options[spec->name] = spec->kind != OptionKind::FLAG ? value : "";
    }
    return true;
}

int Help() {
    std::fputs(WholeHelp().c_str(), stdout);
    return Finish(0);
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
    // game must not be null, since a string is made from it. This line also keeps a good result
    // from being empty.
    std::string text = std::string(game) + "\n";
    for (int r = 0; r < sys.RowCount; ++r) {
        text += 'E';
        for (int m = 0; m < rows::MATCH_COUNT; ++m) {
            const rows::Sign s = sys.Cell(r, m);
            // The range test catches an empty cell and anything else outside the three signs
            // before the value is used as an index into SIGN_LETTERS.
            if (s < rows::SIGN_1 || s > rows::SIGN_2) {
                emptyRow = r + 1;
                emptyMatch = m + 1;
                // Drops the rows built so far: the caller gets either the whole text or an empty
                // one, never a part.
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
    // The length is settled first, so the loop cannot run past the end of text. When a letter is
    // wrong, result is already filled up to that place, and the caller must not use it.
    if (std::strlen(text) != rows::MATCH_COUNT) return false;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        result[m] = rows::SignOfLetter(text[m]);
        if (result[m] == rows::SIGN_NONE) return false;
    }
    return true;
}

// Commands share options such as json and week, so each name is looked for before it is added and
// appears once, at the place of its first command.
std::vector<std::string> CommandLineOptions() {
    std::vector<std::string> names = {"--help", "-h", "--version", "-V"};
    for (const Command& c : Commands())
        for (const char* name : c.options) {
            const OptionSpec& spec = *FindOption(name);
            // An option without a letter gives an empty string here, which the test below leaves
            // out.
            for (const std::string& n :
                 {std::string("--") + spec.name, spec.letter != 0 ? std::string("-") + spec.letter : std::string()})
                if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
        }
    return names;
}

// Needs argc > 1, because argv[1] is read without asking. The steps narrow down: the whole
// program's usage, the command, its own usage, its arguments, help, the number of operands, and
// then the run.
int RunCommandLine(int argc, char** argv) {
    // A write past a file-size limit fails as a write error (the save then
    // removes its temporary file) instead of ending the command.
    con::InstallSignalHandlers();
    // Set before the first check, so that an unknown command is answered with the list of
    // commands.
    SetUsage(ProgramUsage());
    const std::string_view command = argv[1];
    if (IsHelp(command) || command == "-V" || command == "--version") {
        // The words for help and version are complete in themselves, so radlot --version week is a
        // usage error and not a version line.
        if (argc > 2) return UsageError(std::string("'") + std::string(command) + "' takes no arguments");
        return IsHelp(command) ? Help() : Version();
    }
    const Command* found = nullptr;
    for (const Command& c : Commands())
        if (command == c.name) found = &c;
    if (found == nullptr) {
        // Both cases end in status 2; the wording differs so that a dash in the first place is not
        // called a command.
        if (command.starts_with("-")) return UsageError("unknown option '" + ui::Printable(command, 30) + "'");
        return UsageError("unknown command '" + ui::Printable(command, 30) + "'");
    }
    SetUsage(CommandUsage(*found));
    CommandArgs args;
    std::string problem;
    if (!SplitCommandArgs(argc, argv, *found, args, problem)) return UsageError(problem);
    // Comes before the operands are counted, so that radlot odds --help works without a FILE.
    if (args.help) {
        std::fputs(CommandHelp(*found).c_str(), stdout);
        return Finish(0);
    }
    if (args.operands.size() < found->fewest || args.operands.size() > found->most)
        return UsageError(std::string(command) + " takes " + found->operands);
    // The count of operands is right from here on, but which options go together is still for the
    // Run function to check.
    return found->run(args, argv[0]);
}

}  // namespace app
