/*
 * Keeps a season's record of played rounds as tab-separated text and turns it into a table, a bar
 * chart and JSON. ReadSeasonText parses the text into lines, RecordWeek replaces or inserts a week
 * among them, and SeasonText writes them back; a line that cannot be read is carried along as
 * text, so a rewrite does not lose it. WeeksInOrder copies out the readable weeks sorted, the form
 * of list that TotalsOf, SeasonTable, BalanceChart and SeasonJson work on. Amounts are int64_t öre
 * until they are turned into text or JSON. The best week in the totals is an index, valid only for
 * the list it was computed from.
 */
#include "week/season.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include <nlohmann/json.hpp>

#include "week/uploadfile.h"

namespace week {

// Changes ASCII letters only, whatever the locale; the bytes of a UTF-8 letter such as "Ö" pass
// through as they are.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

namespace {

// Six fields up to the best row's right count, one for each of the four prize levels, then the
// winnings and the payouts' source. ReadLine and LineOf must both follow a change of this layout.
constexpr size_t FIELD_COUNT = 12;
// Draw numbers are held to the same bound.
constexpr int64_t MOST_ROWS = 100000000;        // far beyond any system played
// Money checks the kronor against a hundredth of this, so multiplying by 100 and adding the öre
// stays well inside int64_t.
constexpr int64_t MOST_ORE = 1000000000000000;  // ten thousand billion kronor

// False for empty text, and for signs and blanks, so the number readers built on it need no checks
// of their own for these.
bool Digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number 0..most of digits only.
bool Whole(std::string_view text, int64_t most, int64_t& value) {
    // Eighteen digits stay below the int64_t maximum of about 9.2e18, so the sum cannot overflow
    // before it is compared with the bound. Leading zeros count towards the 18.
    if (!Digits(text) || text.size() > 18) return false;
    value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value <= most;
}

// Kronor with at most two decimals ("64", "64.5", "6418,00") in öre.
bool Money(std::string_view text, int64_t& ore) {
    const size_t point = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, point);
    const std::string_view part = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // "64." is refused, and so is "1.234,00": the first separator is the point, which leaves
    // "234,00" as the decimals.
    if (point != std::string_view::npos && (part.empty() || part.size() > 2 || !Digits(part))) return false;
    int64_t kronor = 0;
    if (!Whole(whole, MOST_ORE / 100, kronor)) return false;
    int64_t cents = 0;
    // Missing decimals count as zeros: for "64.5" the loop gives 5, then 50, so the result is 6450
    // öre.
    for (size_t i = 0; i < 2; ++i) cents = cents * 10 + (i < part.size() ? part[i] - '0' : 0);
    ore = kronor * 100 + cents;
    return true;
}

// Checks the shape only, not the calendar. The fixed width with leading zeros is what lets
// OrderKey compare closing days as plain strings.
bool Date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    return Digits(text.substr(0, 4)) && Digits(text.substr(5, 2)) && Digits(text.substr(8, 2));
}

// Empty parts are kept, so an empty closing day still holds its place and the later fields keep
// their numbers. The parts are views into the line and must not outlive it.
std::vector<std::string_view> Split(std::string_view line, char by) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(by, start);
        parts.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// A record line as a week, or the problem.
bool ReadLine(std::string_view line, SeasonWeek& week, std::string& problem) {
    // The week is filled field by field, so after a false return it may be half set and must not
    // be used.
    const std::vector<std::string_view> f = Split(line, '\t');
    if (f.size() != FIELD_COUNT) {
        problem = std::to_string(f.size()) + " fields, " + std::to_string(FIELD_COUNT) + " expected";
        return false;
    }
    // Lower case here lets RecordWeek compare games exactly, however the line was typed.
    week.game = Lower(f[0]);
    if (week.game != "stryktipset" && week.game != "europatipset") {
        problem = "the game is stryktipset or europatipset";
        return false;
    }
    if (!Whole(f[1], MOST_ROWS, week.draw) || week.draw == 0) {
        problem = "the draw is not a number above 0";
        return false;
    }
    // An empty closing day is allowed; LineOf writes it back as an empty field.
    if (!f[2].empty() && !Date(f[2])) {
        problem = "the closing day is not a date such as 2026-09-05";
        return false;
    }
    week.closes = std::string(f[2]);
    int64_t best = 0;
    if (!Whole(f[3], MOST_ROWS, week.rows) || week.rows == 0) {
        problem = "the rows are not a number above 0";
        return false;
    }
    if (!Money(f[4], week.cost)) {
        problem = "the cost is not an amount in kronor";
        return false;
    }
    if (!Whole(f[5], rows::MATCH_COUNT, best)) {
        problem = "the best row's right count is not 0..13";
        return false;
    }
    week.best = static_cast<int>(best);
    int64_t atLevels = 0;
    for (int k = 0; k < PRIZE_LEVELS; ++k) {
        // Fields 6 to 9 hold 13, 12, 11 and 10 right in that order, the same order as the levels
        // array.
        if (!Whole(f[6 + static_cast<size_t>(k)], week.rows, week.levels[k])) {
            problem = "the rows at " + std::to_string(rows::MATCH_COUNT - k) + " right are not 0..the rows played";
            return false;
        }
        atLevels += week.levels[k];
    }
    // A row belongs to one level at most. With 10 rows played, 6 at one level and 5 at another
    // each pass the check above, but their sum of 11 is refused here.
    if (atLevels > week.rows) {
        problem = "more rows at the prize levels than rows played";
        return false;
    }
    if (!Money(f[10], week.winnings)) {
        problem = "the winnings are not an amount in kronor";
        return false;
    }
    if (f[11] != "operator" && f[11] != "estimate") {
        problem = "the payouts are operator or estimate";
        return false;
    }
    week.actual = f[11] == "operator";
    return true;
}

// The reverse of ReadLine, with the fields in the same order. Amounts come out in one form: a cost
// read as "6418,00" is written as "6418.00".
std::string LineOf(const SeasonWeek& w) {
    std::string line = w.game + "\t" + std::to_string(w.draw) + "\t" + w.closes + "\t" + std::to_string(w.rows) + "\t" +
                       Kronor(w.cost) + "\t" + std::to_string(w.best);
    for (const int64_t n : w.levels) line += "\t" + std::to_string(n);
    return line + "\t" + Kronor(w.winnings) + "\t" + (w.actual ? "operator" : "estimate");
}

// Returns references into the week, so the key must not outlive it. A week without a closing day
// sorts before the dated ones.
auto OrderKey(const SeasonWeek& w) { return std::tie(w.closes, w.game, w.draw); }

// Whole kronor, rounded half away from zero, with a blank between thousands:
// "6 418", "-12".
std::string WholeKronor(int64_t ore) {
    // The division cuts towards zero, so half a krona is added away from zero first: 641850
    // becomes 6419 and -1250 becomes -13. For -49 the result is 0, which is written without a
    // minus.
    const int64_t kronor = (ore < 0 ? ore - 50 : ore + 50) / 100;
    const std::string digits = std::to_string(kronor < 0 ? -kronor : kronor);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A blank goes in where the digits left are a multiple of three: in "6418" before the 4,
        // where three are left.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ' ';
        text += digits[i];
    }
    return (kronor < 0 ? "-" : "") + text;
}

// Pads by bytes, which equal columns only for ASCII text. Longer text is returned uncut and pushes
// the rest of the line to the right.
std::string Right(const std::string& text, size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string Left(const std::string& text, size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// Kronor in JSON: a whole number when there are no öre.
nlohmann::ordered_json JsonKronor(int64_t ore) {
    // 6400 öre gives the integer 64, 6450 gives 64.5.
    if (ore % 100 == 0) return ore / 100;
    return static_cast<double>(ore) / 100.0;
}

}  // namespace

// Counts the right signs itself, but takes the winnings as given. The row price must be in öre,
// since the cost is the price times the rows.
SeasonWeek SettledWeek(std::string_view game, int64_t draw, const std::string& closes, const std::vector<Row>& rows,
                       const rows::Sign result[rows::MATCH_COUNT], uint64_t rowPrice, int64_t winnings, bool actual) {
    SeasonWeek week;
    week.game = game.empty() ? "stryktipset" : Lower(game);
    week.draw = draw;
    week.closes = closes;
    week.rows = static_cast<int64_t>(rows.size());
    week.cost = week.rows * static_cast<int64_t>(rowPrice);
    for (const Row& row : rows) {
        int right = 0;
        for (int m = 0; m < rows::MATCH_COUNT; ++m) right += row[static_cast<size_t>(m)] == result[m] ? 1 : 0;
        week.best = std::max(week.best, right);
        // The lowest level is 13 - 4 + 1 = 10 right. A row with 13 right counts at index 0 and one
        // with 10 at index 3; a row below that shows only in the best count.
        if (right >= rows::MATCH_COUNT - PRIZE_LEVELS + 1) ++week.levels[rows::MATCH_COUNT - right];
    }
    week.winnings = winnings;
    week.actual = actual;
    return week;
}

// Takes the day as written, without converting a time zone: "2026-09-05T15:59:00" gives
// "2026-09-05". Anything else gives an empty text, which the record accepts as an unknown closing
// day.
std::string CloseDay(std::string_view time) {
    if (time.size() < 10 || !Date(time.substr(0, 10))) return std::string();
    return std::string(time.substr(0, 10));
}

SeasonRecord ReadSeasonText(std::string_view text) {
    SeasonRecord record;
    // With a UTF-8 byte order mark left in front, the first line would not equal the header and
    // would be taken for a damaged week.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string_view raw = text.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        // Blank lines and the header are counted too, so the number matches what a text editor
        // shows.
        ++number;
        std::string_view line = raw;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line == SEASON_HEADER) continue;
        SeasonLine entry;
        entry.line = number;
        entry.ok = ReadLine(line, entry.week, entry.problem);
        // The raw line keeps its carriage return, so SeasonText gives a damaged line back byte for
        // byte.
        if (!entry.ok) entry.text = std::string(raw);
        record.lines.push_back(std::move(entry));
    }
    return record;
}

// Writes the header once and ends lines with a line feed. Blank lines and repeated headers were
// dropped on reading and do not come back.
std::string SeasonText(const SeasonRecord& record) {
    std::string text = std::string(SEASON_HEADER) + "\n";
    for (const SeasonLine& line : record.lines) text += (line.ok ? LineOf(line.week) : line.text) + "\n";
    return text;
}

// A week is known by its game and draw; the closing day takes no part in the match, so a corrected
// day replaces the old entry instead of adding a second one.
Recorded RecordWeek(SeasonRecord& record, const SeasonWeek& week) {
    for (SeasonLine& line : record.lines) {
        if (!line.ok || line.week.game != week.game || line.week.draw != week.draw) continue;
        // An estimate must not overwrite the operator's payouts. The other way round, and between
        // two of the same kind, the newer week wins.
        if (line.week.actual && !week.actual) return Recorded::KEPT_ACTUAL;
        line.week = week;
        return Recorded::REPLACED;
    }
    // After the last week played before it; the damaged lines stay where they are.
    auto at = record.lines.end();
    // Stops at the first readable line that sorts later; with none, the week goes last. The order
    // of the lines already there is not changed.
    for (auto it = record.lines.begin(); it != record.lines.end(); ++it)
        if (it->ok && OrderKey(week) < OrderKey(it->week)) {
            at = it;
            break;
        }
    SeasonLine line;
    line.ok = true;
    line.week = week;
    record.lines.insert(at, line);
    return Recorded::ADDED;
}

// Empty when UploadGameLine knows no such game or the draw is not above 0, so a caller must check
// before using the name as a path.
std::string KeptCopyName(std::string_view game, int64_t draw) {
    const char* line = UploadGameLine(game.empty() ? std::string_view("stryktipset") : game);
    if (line == nullptr || draw <= 0) return std::string();
    return std::string(SEASON_FOLDER) + "/" + Lower(line) + "-" + std::to_string(draw) + ".txt";
}

// The reverse of KeptCopyName for the bare file name, without the folder. The game and draw may
// have been overwritten even when it returns false.
bool ReadKeptCopyName(std::string_view fileName, std::string& game, int64_t& draw) {
    if (!fileName.ends_with(".txt")) return false;
    fileName.remove_suffix(4);
    const size_t dash = fileName.rfind('-');
    if (dash == std::string_view::npos) return false;
    game = std::string(fileName.substr(0, dash));
    if (game != "stryktipset" && game != "europatipset") return false;
    // A leading zero is refused so that a draw has just one name: "stryktipset-0012.txt" is not
    // taken for draw 12. Whole comes first because it proves there is a character after the dash
    // to look at.
    return Whole(fileName.substr(dash + 1), MOST_ROWS, draw) && draw > 0 && fileName[dash + 1] != '0';
}

std::string WeekName(const SeasonWeek& week) {
    const char* line = UploadGameLine(week.game);
    return std::string(line != nullptr ? line : week.game) + " " + std::to_string(week.draw);
}

// The sign is written apart from the digits, because -50 / 100 is 0 and would lose it: -50 öre
// gives "-0.50".
std::string Kronor(int64_t ore) {
    char text[40];
    const int64_t a = ore < 0 ? -ore : ore;
    std::snprintf(text, sizeof text, "%s%lld.%02lld", ore < 0 ? "-" : "", static_cast<long long>(a / 100),
                  static_cast<long long>(a % 100));
    return text;
}

std::vector<SeasonWeek> WeeksInOrder(const SeasonRecord& record) {
    std::vector<SeasonWeek> weeks;
    for (const SeasonLine& line : record.lines)
        if (line.ok) weeks.push_back(line.week);
    // Sorted again because the file may have been edited by hand, and RecordWeek replaces a week
    // in place even when its closing day has changed.
    std::stable_sort(weeks.begin(), weeks.end(),
                     [](const SeasonWeek& a, const SeasonWeek& b) { return OrderKey(a) < OrderKey(b); });
    return weeks;
}

SeasonTotals TotalsOf(const std::vector<SeasonWeek>& weeks, int64_t unsettled) {
    SeasonTotals t;
    t.settled = static_cast<int64_t>(weeks.size());
    t.weeks = t.settled + unsettled;
    for (size_t i = 0; i < weeks.size(); ++i) {
        const SeasonWeek& w = weeks[i];
        t.cost += w.cost;
        t.winnings += w.winnings;
        // Compares winnings less cost, not winnings alone: 64 kr won on 64 beats 500 won on 600.
        // Among equals the first in the list stays.
        if (t.best < 0 ||
            w.winnings - w.cost > weeks[static_cast<size_t>(t.best)].winnings - weeks[static_cast<size_t>(t.best)].cost)
            t.best = static_cast<int>(i);
        for (int k = 0; k < PRIZE_LEVELS; ++k) {
            // Counts the weeks that reached the level, while the next line counts the rows: three
            // rows with 11 right in one week add 1 here and 3 there.
            t.levelWeeks[k] += w.levels[k] > 0 ? 1 : 0;
            t.levelRows[k] += w.levels[k];
        }
    }
    t.returnRate = t.cost > 0 ? static_cast<double>(t.winnings) / static_cast<double>(t.cost) : 0;
    return t;
}

// Without settled weeks only the count of weeks and the names of the unsettled ones are given; the
// parts that need a best week are skipped.
std::vector<std::string> SeasonTable(const std::vector<SeasonWeek>& weeks, const std::vector<std::string>& unsettled) {
    std::vector<std::string> lines;
    const SeasonTotals t = TotalsOf(weeks, static_cast<int64_t>(unsettled.size()));
    if (!weeks.empty()) {
        std::string head =
            Left("Week", 18) + Left("Closes", 10) + Right("Rows", 6) + Right("Cost", 7) + Right("Best", 5);
        for (int k = 0; k < PRIZE_LEVELS; ++k) head += Right(std::to_string(rows::MATCH_COUNT - k), 4);
        lines.push_back(head + Right("Winnings", 9) + Right("Balance", 8));
        int64_t balance = 0;
        bool estimates = false;
        for (const SeasonWeek& w : weeks) {
            // Added before the line is built, so the balance shown includes that week.
            balance += w.winnings - w.cost;
            estimates = estimates || !w.actual;
            std::string line = Left(WeekName(w), 18) + Left(w.closes.empty() ? "-" : w.closes, 10) +
                               Right(std::to_string(w.rows), 6) + Right(WholeKronor(w.cost), 7) +
                               Right(std::to_string(w.best), 5);
            for (const int64_t n : w.levels) line += Right(std::to_string(n), 4);
            line += Right((w.actual ? "" : "~") + WholeKronor(w.winnings), 9) + Right(WholeKronor(balance), 8);
            lines.push_back(line);
        }
        if (estimates) lines.push_back("~ radlot's estimate of the payouts, not the operator's.");
        lines.emplace_back();
    }
    lines.push_back("Weeks played " + std::to_string(t.weeks) + ", settled " + std::to_string(t.settled) +
                    ", not yet settled " + std::to_string(unsettled.size()));
    if (!weeks.empty()) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.2f", t.returnRate);
        lines.push_back("Cost " + Kronor(t.cost) + " kr, winnings " + Kronor(t.winnings) + " kr, balance " +
                        Kronor(t.winnings - t.cost) + " kr");
        lines.push_back(std::string("Return ") + rate + " kr per krona staked");
        const SeasonWeek& best = weeks[static_cast<size_t>(t.best)];
        lines.push_back("Best week " + WeekName(best) + (best.closes.empty() ? "" : " (" + best.closes + ")") + ": " +
                        Kronor(best.winnings) + " kr won on " + Kronor(best.cost) + " kr");
        std::string reached = "Weeks with rows at";
        for (int k = 0; k < PRIZE_LEVELS; ++k)
            reached += std::string(k == 0 ? " " : ", ") + std::to_string(rows::MATCH_COUNT - k) +
                       " right: " + std::to_string(t.levelWeeks[k]) + " (" + std::to_string(t.levelRows[k]) +
                       (t.levelRows[k] == 1 ? " row)" : " rows)");
        // Two lines, each within 80 columns.
        const size_t cut = reached.find(", 11 right");
        // The cut relies on the wording ", 11 right" built above. Its comma and blank are skipped
        // by the + 2, and the comma is put back at the end of the first line.
        lines.push_back(reached.substr(0, cut) + ",");
        lines.push_back("  " + reached.substr(cut + 2));
    }
    if (!unsettled.empty()) {
        std::string line = "Played, not yet settled:";
        for (const std::string& name : unsettled) {
            // The 2 stands for the blank before the name and a comma after it, so a line still
            // fits in 80 columns if it has to be broken afterwards.
            if (line.size() + name.size() + 2 > 80) {
                lines.push_back(line + ",");
                // This blank and the one added before the name make the two-column indent. Being
                // in the first branch, a new line gets no comma in front of its first name.
                line = " ";
            } else if (line.back() != ':') {
                line += ",";
            }
            line += " " + name;
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> BalanceChart(const std::vector<SeasonWeek>& weeks, size_t width) {
    std::vector<std::string> lines;
    if (weeks.empty() || width < 40) return lines;
    constexpr size_t LABEL = 10;  // "  -1 234 ┤"
    const size_t area = width - LABEL;
    // A week needs at least one column, so the oldest are left out when there are more weeks than
    // columns. Their results still count in the running sum below.
    const size_t first = weeks.size() > area ? weeks.size() - area : 0;
    std::vector<int64_t> balance;
    int64_t running = 0;
    for (size_t i = 0; i < weeks.size(); ++i) {
        running += weeks[i].winnings - weeks[i].cost;
        if (i >= first) balance.push_back(running);
    }
    const size_t shown = balance.size();
    // At width 80 there are 70 columns: 10 weeks get 5 each, 30 weeks get 2. The last column of
    // each week stays empty as a gap, unless there is only one.
    const size_t column = std::min<size_t>(5, area / shown);
    const size_t bar = column > 2 ? column - 1 : 1;
    // Zero is always within the range, so the zero line has a place even when the balance never
    // crosses it.
    const int64_t high = std::max<int64_t>(0, *std::max_element(balance.begin(), balance.end()));
    const int64_t low = std::min<int64_t>(0, *std::min_element(balance.begin(), balance.end()));
    constexpr int HEIGHT = 12;  // lines above and below the zero line together
    // The lower bound of 1 keeps the step above zero when every balance is 0. With 6000 as the
    // highest and -6000 as the lowest, a line stands for 1000 öre.
    const double step = static_cast<double>(std::max<int64_t>(high - low, 1)) / HEIGHT;
    // Each week's bar in lines: above the zero line positive, below negative.
    std::vector<int> size;
    int up = 0;
    int down = 0;
    for (const int64_t b : balance) {
        int n = static_cast<int>(std::lround(static_cast<double>(b < 0 ? -b : b) / step));
        // A small balance would round to no line at all; it gets one, so that it differs from an
        // exact zero.
        if (b != 0) n = std::max(n, 1);
        size.push_back(b < 0 ? -n : n);
        up = std::max(up, b > 0 ? n : 0);
        down = std::max(down, b < 0 ? n : 0);
    }
    lines.push_back("Running balance, kronor" +
                    std::string(first > 0 ? " (the last " + std::to_string(shown) + " weeks)" : ""));
    for (int level = up; level >= -down; --level) {
        std::string label;
        // The extremes are labelled with the exact highest and lowest balance, not with the
        // rounded height of the line.
        if (level == up && up > 0) label = WholeKronor(high);
        if (level == 0) label = "0";
        if (level == -down && down > 0) label = WholeKronor(low);
        std::string line = Right(label, LABEL - 2) + (level == 0 ? " ┼" : label.empty() ? " │" : " ┤");
        for (size_t i = 0; i < shown; ++i) {
            const int s = size[i];
            // Bars grow away from the zero line: a size of 3 fills levels 1 to 3, a size of -2
            // fills -1 and -2.
            const bool filled = (level > 0 && s >= level) || (level < 0 && s <= level);
            for (size_t c = 0; c < column; ++c) {
                if (level == 0)
                    line += "─";
                else
                    line += filled && c < bar ? "█" : " ";
            }
        }
        if (level != 0)
            while (line.ends_with(' ')) line.pop_back();
        lines.push_back(line);
    }
    // The weeks' numbers in the season under their bars, where they fit.
    std::string numbers(LABEL, ' ');
    for (size_t i = 0; i < shown; ++i) {
        const std::string n = std::to_string(first + i + 1);
        const size_t at = LABEL + i * column;
        // A number starts at its bar's first column and is skipped if the one before still covers
        // that place. With one column a week, 11 is skipped because 10 reaches over it.
        if (numbers.size() <= at && at + n.size() <= width) numbers += std::string(at - numbers.size(), ' ') + n;
    }
    lines.push_back(numbers + "  (week)");
    // The note is dropped when it would make the line wider than asked for.
    if (lines.back().size() > width) lines.back() = numbers;
    return lines;
}

// Uses the ordered JSON type so that members come out as inserted, with the levels from "13" down
// to "10". The totals are taken as given and must belong to the same weeks.
std::string SeasonJson(const std::vector<SeasonWeek>& weeks, const SeasonTotals& totals) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SeasonWeek& w : weeks) {
        nlohmann::ordered_json levels = nlohmann::ordered_json::object();
        for (int k = 0; k < PRIZE_LEVELS; ++k) levels[std::to_string(rows::MATCH_COUNT - k)] = w.levels[k];
        list.push_back(
            {{"game", w.game},
             {"draw", w.draw},
             {"closes", w.closes.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(w.closes)},
             {"rows", w.rows},
             {"cost", JsonKronor(w.cost)},
             {"best", w.best},
             {"levels", levels},
             {"winnings", JsonKronor(w.winnings)},
             {"actual", w.actual}});
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["weeks"] = list;
    // The rate is null when nothing was staked, which a reader can tell from a true return of 0.
    out["totals"] = {
        {"weeks", totals.weeks},
        {"settled", totals.settled},
        {"cost", JsonKronor(totals.cost)},
        {"winnings", JsonKronor(totals.winnings)},
        {"returnRate", totals.cost > 0 ? nlohmann::ordered_json(totals.returnRate) : nlohmann::ordered_json(nullptr)}};
    return out.dump();
}

}  // namespace week
