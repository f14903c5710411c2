#include "week/drawlist.h"

#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "ui/printable.h"

namespace week {

namespace {

using Json = nlohmann::json;

constexpr int EVENTS = 13;

// The JSON of an answer, or a problem (its place for text that is not JSON).
bool Parse(std::string_view text, Json& root, std::string& problem) {
    root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        problem = "not JSON";
        return false;
    }
    if (!root.is_object()) {
        problem = "not a JSON object";
        return false;
    }
    return true;
}

// A whole number field of an object, if it is one.
bool WholeField(const Json& object, const char* key, int64_t& value) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return false;
    value = found->get<int64_t>();
    return true;
}

std::string TextField(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// "2026-09-05T15:59:00+02:00" (or with Z, or fractions of seconds) as
// seconds since 1970 UTC; false for anything else.
bool Instant(const std::string& text, int64_t& seconds) {
    int y = 0;
    int mo = 0;
    int d = 0;
    int h = 0;
    int mi = 0;
    int s = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6) return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || y < 1900) return false;
    size_t i = static_cast<size_t>(used);
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {}
    int64_t offset = 0;
    if (i < text.size() && (text[i] == 'Z' || text[i] == 'z')) {
        ++i;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        int oh = 0;
        int om = 0;
        int more = 0;
        if (std::sscanf(text.c_str() + i + 1, "%2d:%2d%n", &oh, &om, &more) != 2 || oh > 23 || om > 59) return false;
        offset = (text[i] == '-' ? -1 : 1) * (oh * 3600L + om * 60L);
        i += 1 + static_cast<size_t>(more);
    } else {
        return false;
    }
    if (i != text.size()) return false;
    seconds = DaysFromCivil(y, mo, d) * 86400 + h * 3600L + mi * 60L + s - offset;
    return true;
}

// The named object of an answer ("draw", "result") and its drawNumber's
// agreement with the one asked for.
const Json* Member(const Json& root, const char* key, int64_t drawNumber, std::string& problem) {
    const auto found = root.find(key);
    if (found == root.end() || !found->is_object()) {
        problem = std::string("no \"") + key + "\" object";
        return nullptr;
    }
    int64_t number = 0;
    if (WholeField(*found, "drawNumber", number) && number != drawNumber) {
        problem = "draw " + std::to_string(number) + " instead of draw " + std::to_string(drawNumber);
        return nullptr;
    }
    return &*found;
}

}  // namespace

OpenDrawChoice ChooseOpenDraw(std::string_view listText) {
    OpenDrawChoice choice;
    Json root;
    if (!Parse(listText, root, choice.problem)) return choice;
    const auto draws = root.find("draws");
    if (draws == root.end() || !draws->is_array()) {
        choice.problem = "no \"draws\" list";
        return choice;
    }
    choice.list = true;
    int64_t best = std::numeric_limits<int64_t>::max();
    bool bestTimed = false;
    for (const Json& draw : *draws) {
        ++choice.listed;
        if (!draw.is_object() || TextField(draw, "drawState") != "Open") continue;
        int64_t number = 0;
        if (!WholeField(draw, "drawNumber", number) || number <= 0) continue;
        ++choice.open;
        int64_t closes = 0;
        const bool timed = Instant(TextField(draw, "regCloseTime"), closes);
        // Earlier closing first; a draw without a time after those with one;
        // the lower number at a tie.
        bool better = choice.drawNumber == 0 || number < choice.drawNumber;
        if (choice.drawNumber != 0 && timed != bestTimed)
            better = timed;
        else if (choice.drawNumber != 0 && timed && closes != best)
            better = closes < best;
        if (better) {
            choice.drawNumber = number;
            best = timed ? closes : best;
            bestTimed = timed;
        }
    }
    if (choice.drawNumber == 0) {
        choice.problem = "no open draw (" + std::to_string(choice.listed) + (choice.listed == 1 ? " draw" : " draws") +
                         " listed, none with drawState Open)";
        return choice;
    }
    choice.ok = true;
    return choice;
}

DrawAnswer CheckDrawAnswer(std::string_view text, int64_t drawNumber) {
    DrawAnswer answer;
    Json root;
    if (!Parse(text, root, answer.problem)) return answer;
    const Json* draw = Member(root, "draw", drawNumber, answer.problem);
    if (draw == nullptr) return answer;
    answer.state = ui::Printable(TextField(*draw, "drawState"), 30);
    answer.ok = true;
    return answer;
}

ResultAnswer CheckResultAnswer(std::string_view text, int64_t drawNumber) {
    ResultAnswer answer;
    Json root;
    if (!Parse(text, root, answer.problem)) return answer;
    const Json* result = Member(root, "result", drawNumber, answer.problem);
    if (result == nullptr) return answer;
    answer.ok = true;
    const auto cancelled = result->find("cancelled");
    if (cancelled != result->end() && cancelled->is_boolean() && cancelled->get<bool>()) {
        answer.problem = "the draw is cancelled";
        return answer;
    }
    // Each event's outcome, by its number.
    bool known[EVENTS] = {};
    const auto events = result->find("events");
    if (events != result->end() && events->is_array()) {
        for (const Json& event : *events) {
            int64_t number = 0;
            if (!event.is_object() || !WholeField(event, "eventNumber", number) || number < 1 || number > EVENTS)
                continue;
            const std::string outcome = TextField(event, "outcome");
            const auto off = event.find("cancelled");
            const bool eventCancelled = off != event.end() && off->is_boolean() && off->get<bool>();
            known[number - 1] = outcome == "1" || outcome == "X" || outcome == "2" || eventCancelled;
        }
    }
    std::string open;
    for (int e = 0; e < EVENTS; ++e)
        if (!known[e]) open += (open.empty() ? "" : ", ") + std::to_string(e + 1);
    if (!open.empty()) {
        answer.problem =
            "no outcome yet for event" + std::string(open.find(',') == std::string::npos ? " " : "s ") + open;
        return answer;
    }
    // The payout of each prize level.
    std::string unpaid;
    const auto distribution = result->find("distribution");
    for (int right = EVENTS; right >= 10; --right) {
        const std::string name = std::to_string(right) + " r\u00e4tt";
        bool paid = false;
        if (distribution != result->end() && distribution->is_array())
            for (const Json& level : *distribution)
                if (level.is_object() && TextField(level, "name") == name) {
                    const auto winners = level.find("winners");
                    paid =
                        winners != level.end() && winners->is_number_integer() && !TextField(level, "amount").empty();
                }
        if (!paid) unpaid += (unpaid.empty() ? "" : ", ") + std::to_string(right);
    }
    if (!unpaid.empty()) {
        answer.problem = "no winners and amount yet for " + unpaid + " right";
        return answer;
    }
    answer.final = true;
    return answer;
}

}  // namespace week
