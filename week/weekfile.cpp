#include "week/weekfile.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "ui/printable.h"
#include "week/targets.h"

namespace week {

namespace {

using Json = nlohmann::json;

constexpr int64_t MICRO = 1000000;
constexpr int MAX_WHOLE_DIGITS = 12;  // more than any sale or odds needs, and within 64 bits in millionths

// The names a shape of the file gives its fields.
struct Shape {
    const char* events;     // the list of the 13 events
    const char* teams;      // an event's text of its teams
    const char* publicKey;  // an event's public play
    const char* sale;       // the draw's net sale
    const char* signs[3];   // the keys of 1, X and 2
};
const Shape SHAPE = {"drawEvents", "eventDescription", "svenskaFolket", "currentNetSale", {"one", "x", "two"}};
const Shape OLDER_SHAPE = {"events", "description", "distribution", "turnover", {"home", "draw", "away"}};

// A failure of the reading, with what is wrong.
struct Refused {
    std::string problem;
};

// The decimal number in a text as the operator writes it ("27643404,00",
// "1,83", "58"), in millionths: digits, at most one decimal mark ',' or '.',
// blanks around and between groups of digits. False for anything else.
bool NumberFromText(std::string_view text, int64_t& micro) {
    int64_t whole = 0;
    int64_t fraction = 0;
    int digits = 0;
    int decimals = 0;
    bool afterMark = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {  // a no-break space
            ++i;
            continue;
        }
        if (c >= '0' && c <= '9') {
            if (afterMark) {
                if (++decimals > 6) {
                    if (c != '0') return false;
                    continue;
                }
                fraction = fraction * 10 + (c - '0');
            } else {
                if (whole == 0 && c == '0') {
                    ++digits;
                    continue;
                }
                if (++digits > MAX_WHOLE_DIGITS) return false;
                whole = whole * 10 + (c - '0');
            }
        } else if ((c == ',' || c == '.') && !afterMark) {
            afterMark = true;
        } else {
            return false;
        }
    }
    if (digits == 0 && decimals == 0) return false;
    for (int d = decimals < 6 ? decimals : 6; d < 6; ++d) fraction *= 10;
    micro = whole * MICRO + fraction;
    return true;
}

// What a value says as a number in millionths: a JSON number, or a text as
// NumberFromText reads it. `what` names the value in the problem.
int64_t Number(const Json& value, const std::string& what) {
    if (value.is_number()) {
        const double v = value.get<double>();
        if (!(v >= 0) || v > 1e12) throw Refused{what + " " + ui::Printable(value.dump()) + " is out of range"};
        return std::llround(v * MICRO);
    }
    int64_t micro = 0;
    if (value.is_string() && NumberFromText(value.get_ref<const std::string&>(), micro)) return micro;
    throw Refused{what + " " + ui::Printable(value.dump()) + " is not a number"};
}

// A value the file leaves out: missing, null or an empty text.
bool IsAbsent(const Json* value) {
    return value == nullptr || value->is_null() || (value->is_string() && value->get_ref<const std::string&>().empty());
}

const Json* Member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// The three numbers of an object with "one", "x" and "two"; false when it is
// missing or empty. Some but not all of them is a problem.
bool SignTriple(const Json* object, const std::string& what, const Shape& shape, int64_t micro[3]) {
    const char* const* keys = shape.signs;
    if (object == nullptr || object->is_null() || (object->is_object() && object->empty())) return false;
    if (!object->is_object())
        throw Refused{what + " is not an object with \"" + keys[0] + "\", \"" + keys[1] + "\" and \"" + keys[2] + "\""};
    int given = 0;
    for (int k = 0; k < 3; ++k) given += IsAbsent(Member(*object, keys[k])) ? 0 : 1;
    if (given == 0) return false;
    for (int k = 0; k < 3; ++k) {
        const Json* value = Member(*object, keys[k]);
        const std::string name = what + "." + keys[k];
        if (IsAbsent(value)) throw Refused{name + " is missing"};
        micro[k] = Number(*value, name);
    }
    return true;
}

std::string EventTeams(const Json& event, const Shape& shape) {
    const Json* description = Member(event, shape.teams);
    if (description != nullptr && description->is_string() && !description->get_ref<const std::string&>().empty())
        return ui::Printable(description->get_ref<const std::string&>(), 40);
    const Json* match = Member(event, "match");
    const Json* participants = match != nullptr ? Member(*match, "participants") : nullptr;
    if (participants == nullptr || !participants->is_array()) return std::string();
    std::string home;
    std::string away;
    for (const Json& p : *participants) {
        const Json* type = Member(p, "type");
        const Json* name = Member(p, "name");
        if (name == nullptr || !name->is_string() || name->get_ref<const std::string&>().empty())
            name = Member(p, "mediumName");
        if (type == nullptr || name == nullptr || !type->is_string() || !name->is_string()) continue;
        if (*type == "home" && home.empty()) home = ui::Printable(name->get_ref<const std::string&>(), 19);
        if (*type == "away" && away.empty()) away = ui::Printable(name->get_ref<const std::string&>(), 19);
    }
    if (home.empty() && away.empty()) return std::string();
    return home + " - " + away;
}

// The draw: the object that holds drawEvents (or, in the older shape, the
// first of "draws" that holds events), and its shape.
const Json& FindDraw(const Json& root, const Shape*& shape) {
    if (!root.is_object()) throw Refused{"not a draw: the JSON is no object"};
    shape = &SHAPE;
    if (Member(root, "drawEvents") != nullptr) return root;
    const Json* draw = Member(root, "draw");
    if (draw != nullptr && Member(*draw, "drawEvents") != nullptr) return *draw;
    const Json* draws = Member(root, "draws");
    if (draws != nullptr && draws->is_array()) {
        if (draws->empty()) throw Refused{"no open draw: the list \"draws\" is empty"};
        if (Member((*draws)[0], "drawEvents") != nullptr) return (*draws)[0];
        shape = &OLDER_SHAPE;
        if (Member((*draws)[0], "events") != nullptr) return (*draws)[0];
    }
    throw Refused{"no drawEvents, neither at the top nor in \"draw\" nor in the first of \"draws\""};
}

// A text compared without regard to case (ASCII letters).
bool Is(const Json* value, std::string_view word) {
    if (value == nullptr || !value->is_string()) return false;
    const std::string& text = value->get_ref<const std::string&>();
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        const char b = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
        if (a != b) return false;
    }
    return true;
}

// A number of goals: a whole number 0..999, as a number or a text.
bool Goals(const Json* value, int& goals) {
    if (value == nullptr) return false;
    if (value->is_number_unsigned() || value->is_number_integer()) {
        const int64_t v = value->get<int64_t>();
        if (v < 0 || v > 999) return false;
        goals = static_cast<int>(v);
        return true;
    }
    if (!value->is_string()) return false;
    const std::string& text = value->get_ref<const std::string&>();
    if (text.empty() || text.size() > 3) return false;
    goals = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        goals = goals * 10 + (c - '0');
    }
    return true;
}

// "2-1" (blanks around the numbers allowed) as home and away goals.
bool ScoreText(const Json* value, int goals[2]) {
    if (value == nullptr || !value->is_string()) return false;
    std::string text;
    for (const char c : value->get_ref<const std::string&>())
        if (c != ' ') text += c;
    const size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    const Json home = text.substr(0, dash);
    const Json away = text.substr(dash + 1);
    return Goals(&home, goals[0]) && Goals(&away, goals[1]);
}

// The sign a file states: "1", "X" (or "x") or "2".
rows::Sign SignOf(const Json* value) {
    if (Is(value, "1")) return rows::SIGN_1;
    if (Is(value, "x")) return rows::SIGN_X;
    if (Is(value, "2")) return rows::SIGN_2;
    return rows::SIGN_NONE;
}

// What the event says of its result. Never refuses: what cannot be read
// leaves the match open, with the reason as its state.
void ReadResult(const Json& event, WeekMatch& match) {
    const Json* cancelled = Member(event, "cancelled");
    const Json* game = Member(event, "match");
    if (cancelled != nullptr && cancelled->is_boolean() && cancelled->get<bool>()) {
        match.resultSign = SignOf(Member(event, "outcome"));
        match.outcome = match.resultSign == rows::SIGN_NONE ? Outcome::CANCELLED : Outcome::BY_LOT;
        return;
    }
    const Json* status = game != nullptr ? Member(*game, "status") : nullptr;
    if (status != nullptr && status->is_string())
        match.state = ui::Printable(status->get_ref<const std::string&>(), 30);
    const Json* results = game != nullptr ? Member(*game, "result") : nullptr;
    const Json* score = nullptr;
    if (results != nullptr && results->is_array()) {
        const bool ended = Is(Member(*game, "sportEventStatus"), "ended");
        for (const Json& r : *results) {
            const Json* type = Member(r, "sportEventResultType");
            if (Is(type, "fulltime") || (ended && Is(type, "current") && score == nullptr)) score = &r;
        }
    }
    bool read = false;
    if (score != nullptr)
        read = Goals(Member(*score, "home"), match.goals[0]) && Goals(Member(*score, "away"), match.goals[1]);
    else
        read = ScoreText(Member(event, "outcomeScore"), match.goals);
    if (!read) {
        if (score != nullptr) match.state = "a full-time score that cannot be read";
        match.goals[0] = match.goals[1] = 0;
        return;
    }
    match.outcome = Outcome::FINAL;
    match.state.clear();
    match.resultSign = match.goals[0] > match.goals[1]    ? rows::SIGN_1
                       : match.goals[0] == match.goals[1] ? rows::SIGN_X
                                                          : rows::SIGN_2;
}

void ReadMatch(const Json& event, int number, const Shape& shape, WeekMatch& match) {
    const std::string where = "event " + std::to_string(number) + ": ";
    const std::string publicName = where + shape.publicKey;
    match.teams = EventTeams(event, shape);
    ReadResult(event, match);
    match.hasOdds = SignTriple(Member(event, "odds"), where + "odds", shape, match.oddsMicro);
    if (!match.hasOdds) {
        match.hasOdds = SignTriple(Member(event, "startOdds"), where + "startOdds", shape, match.oddsMicro);
        match.fromStartOdds = match.hasOdds;
    }
    int64_t shares[3] = {};
    match.hasPublic = SignTriple(Member(event, shape.publicKey), publicName, shape, shares);
    if (match.hasPublic) {
        int64_t sum = 0;
        for (int k = 0; k < 3; ++k) {
            if (shares[k] % MICRO != 0 || shares[k] > 100 * MICRO)
                throw Refused{publicName + "." + shape.signs[k] + " is no whole percentage 0..100"};
            match.publicPercent[k] = static_cast<int32_t>(shares[k] / MICRO);
            sum += match.publicPercent[k];
        }
        if (sum < 98 || sum > 102)
            throw Refused{publicName + " adds up to " + std::to_string(sum) + " %, not 100 (within 2)"};
    }
    if (match.hasOdds) {
        const char* const name = match.fromStartOdds ? "startOdds." : "odds.";
        for (int k = 0; k < 3; ++k)
            if (match.oddsMicro[k] <= MICRO)
                throw Refused{where + name + shape.signs[k] + " is at or below 1.00: no odds"};
        if (!PerMilleFromDecimalOdds(match.oddsMicro, match.perMille))
            throw Refused{where + "odds beyond any a bookmaker gives"};
        return;
    }
    if (!match.hasPublic) throw Refused{where + "neither odds nor startOdds nor " + shape.publicKey};
    match.fromPublic = true;
    if (!PerMilleFromShares(match.publicPercent, match.perMille))
        throw Refused{where + "no odds, and " + shape.publicKey + " plays no sign"};
}

// A whole number 1..13 as eventNumber, given as a number or a text.
int EventNumber(const Json& event, size_t index, const Shape& shape) {
    const std::string what = "event " + std::to_string(index + 1) + " of " + shape.events;
    if (!event.is_object()) throw Refused{what + " is no object"};
    const Json* number = Member(event, "eventNumber");
    if (IsAbsent(number)) throw Refused{what + " has no eventNumber"};
    int64_t micro = 0;
    try {
        micro = Number(*number, what + ": eventNumber");
    } catch (const Refused&) {
        micro = -1;
    }
    if (micro % MICRO != 0 || micro < MICRO || micro > rows::MATCH_COUNT * MICRO)
        throw Refused{what + ": eventNumber " + ui::Printable(number->dump()) + " is not 1..13"};
    return static_cast<int>(micro / MICRO);
}

void ReadDraw(const Json& root, const Json& draw, const Shape& shape, WeekRead& read) {
    const Json* drawNumber = Member(draw, "drawNumber");
    if (!IsAbsent(drawNumber)) {
        const int64_t micro = Number(*drawNumber, "drawNumber");
        if (micro % MICRO != 0) throw Refused{"drawNumber " + ui::Printable(drawNumber->dump()) + " is not whole"};
        read.drawNumber = micro / MICRO;
    }
    const Json* product = Member(draw, "productName");
    if (product == nullptr) product = Member(root, "productName");
    if (product != nullptr && product->is_string())
        read.productName = ui::Printable(product->get_ref<const std::string&>(), 30);
    const Json* close = Member(draw, "regCloseTime");
    if (close != nullptr && close->is_string())
        read.regCloseTime = ui::Printable(close->get_ref<const std::string&>(), 40);
    const Json* sale = Member(draw, shape.sale);
    if (!IsAbsent(sale)) {
        read.netSale = static_cast<uint64_t>(Number(*sale, shape.sale) / (MICRO / 100));
        read.hasNetSale = true;
    }
    const Json* price = Member(draw, "rowPrice");
    if (!IsAbsent(price)) {
        read.rowPrice = static_cast<uint64_t>(Number(*price, "rowPrice") / (MICRO / 100));
        if (read.rowPrice == 0) throw Refused{"rowPrice " + ui::Printable(price->dump()) + " is less than 0,01"};
        read.hasRowPrice = true;
    } else if (&shape == &OLDER_SHAPE) {
        read.rowPrice = 100;
        read.hasRowPrice = true;
        read.rowPriceAssumed = true;
    }
    const Json& events = *Member(draw, shape.events);
    if (!events.is_array()) throw Refused{std::string(shape.events) + " is no list"};
    if (events.size() != rows::MATCH_COUNT)
        throw Refused{std::string(shape.events) + " holds " + std::to_string(events.size()) + " events; 13 expected"};
    bool seen[rows::MATCH_COUNT] = {};
    for (size_t i = 0; i < events.size(); ++i) {
        const int number = EventNumber(events[i], i, shape);
        if (seen[number - 1]) throw Refused{"event " + std::to_string(number) + " is there twice"};
        seen[number - 1] = true;
        ReadMatch(events[i], number, shape, read.matches[number - 1]);
    }
}

// The library's message without its own tag: "parse error at line 3,
// column 7: syntax error ...".
std::string ParseProblem(const std::string& what) {
    const size_t tag = what.find("] ");
    return "not JSON: " + ui::Printable(tag == std::string::npos ? what : what.substr(tag + 2), 160);
}

}  // namespace

WeekRead ReadWeekText(std::string_view text) {
    WeekRead read;
    // A byte-order mark, as some editors write, is no part of the JSON.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    try {
        const Json root = Json::parse(text);
        const Shape* shape = nullptr;
        const Json& draw = FindDraw(root, shape);
        ReadDraw(root, draw, *shape, read);
        read.ok = true;
    } catch (const Json::parse_error& e) {
        read.problem = ParseProblem(e.what());
    } catch (const Json::exception& e) {  // a number too large for the library
        read.problem = ParseProblem(e.what());
    } catch (const Refused& r) {
        read.problem = r.problem;
    }
    if (!read.ok) {
        // Nothing half read is kept.
        const std::string problem = read.problem;
        read = WeekRead{};
        read.problem = problem;
    }
    return read;
}

}  // namespace week
