#include "shell/oddsfile.h"

#include <vector>

namespace {

constexpr int64_t kMicro = 1000000;  // numbers are held in millionths
constexpr int kMaxIntegerDigits = 6;
constexpr int kMaxDecimals = 6;

__extension__ typedef __int128 Wide;  // products of three numbers in millionths

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The line's fields. A line with ';' is split there only (its ',' are decimal
// marks); else at tabs, else at ','; a line with none of these at runs of
// blanks, the numbers being the last three words. Empty fields at the end
// (spreadsheets write them for empty columns) are dropped.
std::vector<std::string_view> SplitFields(std::string_view line, bool& commaDecimal) {
    std::vector<std::string_view> fields;
    commaDecimal = line.find(';') != std::string_view::npos;
    char separator = 0;
    if (commaDecimal)
        separator = ';';
    else if (line.find('\t') != std::string_view::npos)
        separator = '\t';
    else if (line.find(',') != std::string_view::npos)
        separator = ',';
    if (separator != 0) {
        size_t start = 0;
        for (;;) {
            const size_t end = line.find(separator, start);
            fields.push_back(Trim(line.substr(start, end == std::string_view::npos ? end : end - start)));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        while (!fields.empty() && fields.back().empty()) fields.pop_back();
        return fields;
    }
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

enum NumberVerdict { NUMBER_OK, NUMBER_NOT, NUMBER_NEGATIVE, NUMBER_TOO_LONG };

// A plain decimal number: digits, optionally a decimal mark and more digits.
// No signs, exponents or thousands separators.
NumberVerdict ParseNumber(std::string_view s, bool commaDecimal, int64_t& micro) {
    if (s.size() > 1 && s[0] == '-' && (IsDigit(s[1]) || s[1] == '.' || s[1] == ',')) return NUMBER_NEGATIVE;
    int64_t whole = 0;
    int64_t fraction = 0;
    int integerDigits = 0;
    int decimals = 0;
    int digits = 0;
    bool afterMark = false;
    for (const char c : s) {
        if (IsDigit(c)) {
            ++digits;
            if (!afterMark) {
                if (whole == 0 && c == '0') continue;  // leading zeros
                if (++integerDigits > kMaxIntegerDigits) return NUMBER_TOO_LONG;
                whole = whole * 10 + (c - '0');
            } else {
                if (++decimals > kMaxDecimals) {
                    if (c != '0') return NUMBER_TOO_LONG;  // trailing zeros say nothing
                    continue;
                }
                fraction = fraction * 10 + (c - '0');
            }
        } else if ((c == '.' || (c == ',' && commaDecimal)) && !afterMark) {
            afterMark = true;
        } else {
            return NUMBER_NOT;
        }
    }
    if (digits == 0) return NUMBER_NOT;
    for (int d = decimals < kMaxDecimals ? decimals : kMaxDecimals; d < kMaxDecimals; ++d) fraction *= 10;
    micro = whole * kMicro + fraction;
    return NUMBER_OK;
}

// Shares of 1000 by largest remainder: share k = 1000 * weight[k] / total,
// rounded down, and what is left over goes one each to the largest
// remainders (the first sign first when they are equal).
void LargestRemainder(const Wide weight[3], Wide total, int16_t perMille[3]) {
    Wide remainder[3];
    int given = 0;
    for (int k = 0; k < 3; ++k) {
        perMille[k] = static_cast<int16_t>(1000 * weight[k] / total);
        remainder[k] = 1000 * weight[k] % total;
        given += perMille[k];
    }
    for (; given < 1000; ++given) {
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (remainder[k] > remainder[best]) best = k;
        ++perMille[best];
        remainder[best] = -1;
    }
}

// A header names the columns: some field is text, and the only numbers are
// the sign names 1 and 2 (as in "Match;1;X;2").
bool IsHeader(const std::vector<std::string_view>& fields, bool commaDecimal) {
    bool text = false;
    for (const std::string_view field : fields) {
        int64_t value = 0;
        if (ParseNumber(field, commaDecimal, value) != NUMBER_OK)
            text = true;
        else if (field != "1" && field != "2")
            return false;
    }
    return text;
}

std::string Quoted(std::string_view s) {
    constexpr size_t kShown = 40;
    std::string q = "'";
    q.append(s.substr(0, kShown));
    if (s.size() > kShown) q += "...";
    return q + "'";
}

}  // namespace

bool PerMilleFromNumbers(const int64_t micro[3], int16_t perMille[3]) {
    const int64_t sum = micro[0] + micro[1] + micro[2];
    if (sum >= 99 * kMicro && sum <= 101 * kMicro) {
        const Wide weight[3] = {micro[0], micro[1], micro[2]};
        LargestRemainder(weight, sum, perMille);
        return true;
    }
    for (int k = 0; k < 3; ++k)
        if (micro[k] <= kMicro) return false;
    // The inverses add up to kMicro * pairs / product, with pairs the sum of
    // the products of two numbers; each probability is the product of the
    // other two over pairs.
    const Wide a = micro[0];
    const Wide b = micro[1];
    const Wide c = micro[2];
    const Wide product = a * b * c;
    const Wide pairs = b * c + a * c + a * b;
    if (Wide{kMicro} * pairs < product) return false;          // inverses below 1.00
    if (Wide{2 * kMicro} * pairs > 3 * product) return false;  // above 1.50
    const Wide weight[3] = {b * c, a * c, a * b};
    LargestRemainder(weight, pairs, perMille);
    return true;
}

OddsFileRead ReadOddsText(std::string_view text) {
    OddsFileRead read;
    const auto fail = [&read](int line, std::string problem) {
        read.ok = false;
        read.line = line;
        read.problem = std::move(problem);
        return read;
    };
    // A byte-order mark, as some spreadsheets write, is no part of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int matches = 0;
    int lineNumber = 0;
    bool firstContent = true;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        bool commaDecimal = false;
        const std::vector<std::string_view> fields = SplitFields(line, commaDecimal);
        const bool header = firstContent && IsHeader(fields, commaDecimal);
        firstContent = false;
        if (header) continue;
        if (matches == MATCH_COUNT) return fail(lineNumber, "a 14th match; 13 expected");
        const bool words = fields.size() > 4 && line.find_first_of(";\t,") == std::string_view::npos;
        if (fields.size() < 3 || (fields.size() > 4 && !words))
            return fail(lineNumber, "three numbers for 1, X and 2 expected, optionally after the match");
        int64_t micro[3] = {};
        for (int k = 0; k < 3; ++k) {
            const std::string_view field = fields[fields.size() - 3 + static_cast<size_t>(k)];
            switch (ParseNumber(field, commaDecimal, micro[k])) {
                case NUMBER_OK:
                    break;
                case NUMBER_NEGATIVE:
                    return fail(lineNumber, "negative number " + Quoted(field));
                case NUMBER_TOO_LONG:
                    return fail(lineNumber, "too many digits in " + Quoted(field));
                default:
                    return fail(lineNumber, Quoted(field) + " is not a number");
            }
        }
        if (!PerMilleFromNumbers(micro, read.odds[matches]))
            return fail(lineNumber,
                        "neither percentages adding up to 100 nor decimal odds above 1.00 whose inverses add up "
                        "to 1.00..1.50");
        ++matches;
    }
    if (matches < MATCH_COUNT)
        return fail(lineNumber, "the file ends after " + std::to_string(matches) + " matches; 13 expected");
    read.ok = true;
    return read;
}
