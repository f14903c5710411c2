#include "app/fetchcmds.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cliio.h"
#include "app/weekcmds.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/signals.h"
#include "ui/printable.h"
#include "week/drawlist.h"
#include "week/weekfile.h"
#include "week/weekgame.h"

namespace app {

namespace {

constexpr const char* DEFAULT_GAME = "stryktipset";

// The game as the operator's addresses name it, or empty.
std::string GameName(std::string_view text) {
    std::string game;
    for (const char c : text) game += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return game == "stryktipset" || game == "europatipset" ? game : std::string();
}

// {base}/draw/1/{game}/draws: the base from RADLOT_API or the operator's.
std::string DrawsAddress(const std::string& game) {
    const char* api = std::getenv("RADLOT_API");
    std::string base = api != nullptr && api[0] != '\0' ? api : OPERATOR_API;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/draw/1/" + game + "/draws";
}

// The limits of every request; the tests shorten the whole request's
// (RADLOT_TEST_FETCH_MS) so that a stalled server ends quickly.
http::Limits FetchLimits() {
    http::Limits limits;
    if (const char* ms = std::getenv("RADLOT_TEST_FETCH_MS"); ms != nullptr) {
        const long value = std::strtol(ms, nullptr, 10);
        if (value > 0 && value < limits.totalMs) {
            limits.totalMs = value;
            if (limits.connectMs > value) limits.connectMs = value;
        }
    }
    return limits;
}

// GETs the address; false with `status` set (the message given) on any failure.
bool Fetch(const std::string& url, std::string& body, int& status) {
    http::Response response = http::Get(url, FetchLimits());
    if (response.failure != http::Failure::NONE) {
        status = DataError(ui::Printable(url, 200) + ": " + response.reason + "; nothing changed");
        return false;
    }
    body = std::move(response.body);
    return true;
}

// Writes the answer as it came, replacing the file whole; false with
// `status` set (the message given) when it cannot be written.
bool Keep(const std::string& name, const std::string& body, int& status) {
    errno = 0;
    files::Result written = files::DONE;
    {
        const con::SignalsHeldBack held;
        written = files::Replace(name.c_str(), reinterpret_cast<const uint8_t*>(body.data()), body.size());
    }
    if (written == files::DONE) return true;
    status = DataError(name + ": cannot be written" + Cause() + "; nothing changed");
    return false;
}

// The game and draw of the options; false with `status` set on a usage error.
bool GameAndDraw(const FetchOptions& options, std::string& game, int64_t& draw, int& status) {
    game = DEFAULT_GAME;
    if (options.game != nullptr) {
        game = GameName(options.game);
        if (game.empty()) {
            status = UsageError(std::string("--game is stryktipset or europatipset, not '") +
                                ui::Printable(options.game, 20) + "'");
            return false;
        }
    }
    long number = 0;
    if (options.draw != nullptr && !CountOption("draw", options.draw, number, status)) return false;
    draw = number;
    return true;
}

}  // namespace

int WeekFetchCommand(const FetchOptions& options) {
    std::string game;
    int64_t draw = 0;
    int status = 0;
    if (!GameAndDraw(options, game, draw, status)) return status;
    const std::string list = DrawsAddress(game);
    std::string body;
    if (draw == 0) {
        // The open draw that closes first.
        if (!Fetch(list, body, status)) return status;
        const week::OpenDrawChoice choice = week::ChooseOpenDraw(body);
        if (!choice.ok)
            return DataError(
                ui::Printable(list, 200) + ": " +
                (choice.list ? choice.problem : "not the list of draws expected (" + choice.problem + ")") +
                "; nothing changed");
        draw = choice.drawNumber;
    }
    // The draw's own answer, the file `radlot week` reads.
    const std::string url = list + "/" + std::to_string(draw);
    if (!Fetch(url, body, status)) return status;
    const week::DrawAnswer answer = week::CheckDrawAnswer(body, draw);
    if (!answer.ok)
        return DataError(ui::Printable(url, 200) + ": not the draw expected (" + answer.problem + "); nothing changed");
    if (options.draw == nullptr && answer.state != "Open")
        return DataError(ui::Printable(url, 200) + ": draw " + std::to_string(draw) + " is " +
                         (answer.state.empty() ? "of no state" : answer.state) + ", not open; nothing changed");
    const week::WeekRead read = week::ReadWeekText(body);
    if (!read.ok)
        return DataError(ui::Printable(url, 200) + ": not a draw radlot can read (" + read.problem +
                         "); nothing changed");
    // play1.pl1 must be usable before anything is written.
    rows::RowSystem sys;
    if (!LoadSystem(sys, false, status)) return status;
    const std::string name = game + "-" + std::to_string(draw) + ".json";
    if (!Keep(name, body, status)) return status;
    const std::string state = answer.state.empty() ? "" : " (" + answer.state + ")";
    std::printf("%s: draw %lld%s, saved from %s\n", name.c_str(), static_cast<long long>(draw), state.c_str(),
                ui::Printable(url, 200).c_str());
    return WeekCommand(name.c_str());
}

int CorrectFetchCommand(const FetchOptions& options, CorrectWeekOptions correct) {
    std::string game;
    int64_t draw = 0;
    int status = 0;
    if (options.game != nullptr && options.draw == nullptr)
        return UsageError("correct --fetch takes --game G with --draw N");
    if (!GameAndDraw(options, game, draw, status)) return status;
    if (draw == 0) {
        // The week's draw, as `radlot week` noted it.
        const std::string weekName = week::WEEK_GAME_FILE_NAME;
        const std::string hint = "; give the draw with --game G --draw N";
        std::vector<uint8_t> bytes;
        errno = 0;
        const files::Result read = files::ReadHead(week::WEEK_GAME_FILE_NAME, 4096, bytes);
        if (read == files::MISSING)
            return DataError(weekName + ": no such file in this folder (radlot week writes it)" + hint);
        if (read != files::DONE && read != files::CLOSE_FAILED)
            return DataError(weekName + ": cannot be read" + Cause() + hint);
        week::WeekGame noted;
        if (!week::ReadWeekGameText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), noted))
            return DataError(weekName + ": not a week's game as radlot week writes it" + hint);
        game = GameName(noted.game);
        if (game.empty())
            return DataError(weekName + ": the week's game '" + noted.game + "' is not one radlot fetches" + hint);
        if (noted.drawNumber <= 0) return DataError(weekName + ": names no draw" + hint);
        draw = noted.drawNumber;
    }
    const std::string url = DrawsAddress(game) + "/" + std::to_string(draw) + "/result";
    std::string body;
    if (!Fetch(url, body, status)) return status;
    const week::ResultAnswer answer = week::CheckResultAnswer(body, draw);
    if (!answer.ok)
        return DataError(ui::Printable(url, 200) + ": not the result expected (" + answer.problem +
                         "); nothing changed");
    if (!answer.final)
        return DataError(ui::Printable(url, 200) + ": the result of draw " + std::to_string(draw) + " is not final (" +
                         answer.problem + "); nothing changed");
    const std::string name = game + "-" + std::to_string(draw) + "-result.json";
    if (!Keep(name, body, status)) return status;
    // With --json standard output holds the one object alone.
    std::fprintf(correct.json ? stderr : stdout, "%s: the result of draw %lld, saved from %s\n", name.c_str(),
                 static_cast<long long>(draw), ui::Printable(url, 200).c_str());
    correct.weekFile = name.c_str();
    correct.resultFile = nullptr;
    return CorrectWeekCommand(correct);
}

}  // namespace app
