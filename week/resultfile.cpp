#include "week/resultfile.h"

#include <nlohmann/json.hpp>

#include "ui/printable.h"

namespace week {

namespace {

using Json = nlohmann::json;

constexpr int MAX_WHOLE_DIGITS = 13;  // ten thousand billion kronor: more than any pool, well within 64 bits in öre

// A failure of the reading, with what is wrong; `notFinal` when the result
// is not yet settled.
struct Refused {
    std::string problem;
    bool notFinal = false;
};

const Json* Member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

bool IsAbsent(const Json* value) {
    return value == nullptr || value->is_null() || (value->is_string() && value->get_ref<const std::string&>().empty());
}

std::string Shown(const Json& value) { return ui::Printable(value.dump(), 40); }

// An amount in öre: a text of digits with at most one decimal mark (',' or
// '.') and at most two decimals, blanks allowed between groups of digits
// ("764705,00", "1 250,5"), or a whole JSON number. False for anything else.
bool Ore(const Json& value, int64_t& ore) {
    if (value.is_number_unsigned() || value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        if (v < 0 || v > 9999999999999) return false;
        ore = v * 100;
        return true;
    }
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    int64_t whole = 0;
    int64_t fraction = 0;
    int digits = 0;
    int decimals = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' && decimals < 0) continue;
        if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0' && decimals < 0) {  // a no-break space
            ++i;
            continue;
        }
        if (c >= '0' && c <= '9') {
            if (decimals >= 0) {
                if (++decimals > 2) return false;
                fraction = fraction * 10 + (c - '0');
            } else {
                if (whole == 0 && c == '0') {
                    ++digits;
                    continue;
                }
                if (++digits > MAX_WHOLE_DIGITS) return false;
                whole = whole * 10 + (c - '0');
            }
        } else if ((c == ',' || c == '.') && decimals < 0 && digits > 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || decimals == 0) return false;
    if (decimals == 1) fraction *= 10;
    ore = whole * 100 + fraction;
    return true;
}

// A whole number 0 or more, as a number or a text of digits.
bool Count(const Json& value, int64_t& count) {
    if (value.is_number_unsigned() || value.is_number_integer()) {
        count = value.get<int64_t>();
        return count >= 0 && count <= 9999999999999;
    }
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > MAX_WHOLE_DIGITS) return false;
    count = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        count = count * 10 + (c - '0');
    }
    return true;
}

// The level a distribution entry's name gives: "13 rätt" is 0 .. "10 rätt"
// is 3; -1 for any other name (a level the program does not settle).
int LevelOfName(const Json* name) {
    if (name == nullptr || !name->is_string()) return -1;
    const std::string& text = name->get_ref<const std::string&>();
    static const char* const NAMES[RESULT_LEVELS] = {"13 r\xC3\xA4tt", "12 r\xC3\xA4tt", "11 r\xC3\xA4tt",
                                                     "10 r\xC3\xA4tt"};
    for (int k = 0; k < RESULT_LEVELS; ++k)
        if (text == NAMES[k]) return k;
    return -1;
}

rows::Sign SignOf(const Json* value) {
    if (value == nullptr || !value->is_string()) return rows::SIGN_NONE;
    const std::string& text = value->get_ref<const std::string&>();
    if (text == "1") return rows::SIGN_1;
    if (text == "X" || text == "x") return rows::SIGN_X;
    if (text == "2") return rows::SIGN_2;
    return rows::SIGN_NONE;
}

int EventNumber(const Json& event, size_t index) {
    const std::string what = "event " + std::to_string(index + 1) + " of events";
    if (!event.is_object()) throw Refused{what + " is no object"};
    const Json* number = Member(event, "eventNumber");
    if (IsAbsent(number)) throw Refused{what + " has no eventNumber"};
    int64_t n = 0;
    if (!Count(*number, n) || n < 1 || n > rows::MATCH_COUNT)
        throw Refused{what + ": eventNumber " + Shown(*number) + " is not 1..13"};
    return static_cast<int>(n);
}

void ReadEvent(const Json& event, int number, ResultMatch& match) {
    const std::string where = "event " + std::to_string(number);
    const Json* description = Member(event, "eventDescription");
    if (description != nullptr && description->is_string())
        match.teams = ui::Printable(description->get_ref<const std::string&>(), 40);
    const std::string named = where + (match.teams.empty() ? "" : " (" + match.teams + ")");
    const Json* cancelled = Member(event, "cancelled");
    const Json* outcome = Member(event, "outcome");
    match.resultSign = SignOf(outcome);
    if (!IsAbsent(outcome) && match.resultSign == rows::SIGN_NONE)
        throw Refused{named + ": outcome " + Shown(*outcome) + " is not 1, X or 2"};
    if (cancelled != nullptr && cancelled->is_boolean() && cancelled->get<bool>()) {
        match.outcome = match.resultSign == rows::SIGN_NONE ? Outcome::CANCELLED : Outcome::BY_LOT;
        return;
    }
    if (match.resultSign == rows::SIGN_NONE) throw Refused{named + " has no outcome", true};
    match.outcome = Outcome::FINAL;
}

void ReadDistribution(const Json& result, ResultRead& read) {
    const Json* distribution = Member(result, "distribution");
    if (IsAbsent(distribution) || (distribution->is_array() && distribution->empty()))
        throw Refused{"no distribution of the winnings", true};
    if (!distribution->is_array()) throw Refused{"distribution is no list"};
    bool seen[RESULT_LEVELS] = {};
    for (const Json& entry : *distribution) {
        const Json* name = Member(entry, "name");
        const int k = LevelOfName(name);
        if (k < 0) continue;
        const std::string what = "distribution \"" + name->get<std::string>() + "\"";
        if (seen[k]) throw Refused{what + " is there twice"};
        seen[k] = true;
        const Json* winners = Member(entry, "winners");
        const Json* amount = Member(entry, "amount");
        if (IsAbsent(winners) || IsAbsent(amount))
            throw Refused{what + " has no " + (IsAbsent(winners) ? "winners" : "amount"), true};
        if (!Count(*winners, read.levels[k].winners))
            throw Refused{what + ": winners " + Shown(*winners) + " is not a whole number 0 or more"};
        if (!Ore(*amount, read.levels[k].amount))
            throw Refused{what + ": amount " + Shown(*amount) +
                          " is not an amount in kronor (such as \"6227,00\", at most two decimals)"};
    }
    for (int k = 0; k < RESULT_LEVELS; ++k)
        if (!seen[k])
            throw Refused{"distribution has no \"" + std::to_string(rows::MATCH_COUNT - k) + " r\xC3\xA4tt\"", true};
}

void ReadResult(const Json& root, ResultRead& read) {
    const Json* result = Member(root, "result");
    if (result == nullptr || !result->is_object()) {
        const bool draw = Member(root, "draw") != nullptr || Member(root, "draws") != nullptr ||
                          Member(root, "drawEvents") != nullptr;
        throw Refused{draw ? "a draw file, not a result" : "not a result: no \"result\" object"};
    }
    const Json* drawNumber = Member(*result, "drawNumber");
    if (!IsAbsent(drawNumber) && !Count(*drawNumber, read.drawNumber))
        throw Refused{"drawNumber " + Shown(*drawNumber) + " is not a whole number"};
    const Json* product = Member(*result, "productName");
    if (product != nullptr && product->is_string())
        read.productName = ui::Printable(product->get_ref<const std::string&>(), 30);
    const Json* sale = Member(*result, "currentNetSale");
    if (!IsAbsent(sale)) {
        int64_t ore = 0;
        if (!Ore(*sale, ore)) throw Refused{"currentNetSale " + Shown(*sale) + " is not an amount in kronor"};
        read.netSale = static_cast<uint64_t>(ore);
        read.hasNetSale = true;
    }
    const Json* close = Member(*result, "regCloseTime");
    if (close != nullptr && close->is_string())
        read.regCloseTime = ui::Printable(close->get_ref<const std::string&>(), 40);
    const Json* cancelled = Member(*result, "cancelled");
    if (cancelled != nullptr && cancelled->is_boolean() && cancelled->get<bool>())
        throw Refused{"the draw is cancelled: there is nothing to settle"};
    const Json* events = Member(*result, "events");
    if (IsAbsent(events) || (events->is_array() && events->empty())) throw Refused{"no events", true};
    if (!events->is_array()) throw Refused{"events is no list"};
    if (events->size() != rows::MATCH_COUNT)
        throw Refused{"events holds " + std::to_string(events->size()) + " events; 13 expected"};
    bool seen[rows::MATCH_COUNT] = {};
    for (size_t i = 0; i < events->size(); ++i) {
        const int number = EventNumber((*events)[i], i);
        if (seen[number - 1]) throw Refused{"event " + std::to_string(number) + " is there twice"};
        seen[number - 1] = true;
    }
    // The settlement's shape first: a result not yet final is told as that.
    for (size_t i = 0; i < events->size(); ++i) {
        const int number = EventNumber((*events)[i], i);
        ReadEvent((*events)[i], number, read.matches[static_cast<size_t>(number - 1)]);
    }
    ReadDistribution(*result, read);
}

std::string ParseProblem(const std::string& what) {
    const size_t tag = what.find("] ");
    return "not JSON: " + ui::Printable(tag == std::string::npos ? what : what.substr(tag + 2), 160);
}

}  // namespace

bool LooksLikeResult(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const Json root = Json::parse(text, nullptr, false);
    return root.is_object() && root.contains("result");
}

ResultRead ReadResultText(std::string_view text) {
    ResultRead read;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    try {
        const Json root = Json::parse(text);
        if (!root.is_object()) throw Refused{"not a result: the JSON is no object"};
        ReadResult(root, read);
        read.ok = true;
    } catch (const Json::exception& e) {
        read.problem = ParseProblem(e.what());
    } catch (const Refused& r) {
        read.problem = r.problem;
        read.notFinal = r.notFinal;
    }
    if (!read.ok) {
        // Nothing half read is kept.
        ResultRead refused;
        refused.problem = read.problem;
        refused.notFinal = read.notFinal;
        read = refused;
    }
    return read;
}

bool ResultRow(const ResultRead& read, rows::Sign result[rows::MATCH_COUNT]) {
    bool known = true;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        result[m] = read.matches[static_cast<size_t>(m)].resultSign;
        known = known && result[m] != rows::SIGN_NONE;
    }
    return known;
}

RowsSettled CountRight(const rows::Sign result[rows::MATCH_COUNT], const std::vector<Row>& rows) {
    RowsSettled settled;
    for (const Row& row : rows) {
        int right = 0;
        for (int m = 0; m < rows::MATCH_COUNT; ++m)
            right += row[static_cast<size_t>(m)] == result[m] && result[m] != rows::SIGN_NONE ? 1 : 0;
        if (right > settled.bestRight) settled.bestRight = right;
        if (rows::MATCH_COUNT - right < RESULT_LEVELS) ++settled.rowsAt[rows::MATCH_COUNT - right];
    }
    return settled;
}

RowsSettled SettleRows(const ResultRead& read, const rows::Sign result[rows::MATCH_COUNT],
                       const std::vector<Row>& rows) {
    RowsSettled settled = CountRight(result, rows);
    for (int k = 0; k < RESULT_LEVELS; ++k)
        settled.winningsOre += settled.rowsAt[k] * read.levels[static_cast<size_t>(k)].amount;
    return settled;
}

std::string KronorText(int64_t ore) {
    const bool negative = ore < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(ore) : static_cast<uint64_t>(ore);
    std::string cents = std::to_string(magnitude % 100);
    if (cents.size() < 2) cents = "0" + cents;
    return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

}  // namespace week
