#include "week/uploadfile.h"

#include "ui/printable.h"
#include "week/textlines.h"

namespace week {

namespace {

const char* const GAMES[] = {"Stryktipset", "Europatipset"};

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// "E,1,X,2,..." as 13 signs; false for anything else.
bool ParseRow(std::string_view line, std::array<rows::Sign, rows::MATCH_COUNT>& row) {
    if (line.size() != 2 * rows::MATCH_COUNT + 1 || (line[0] != 'E' && line[0] != 'e')) return false;
    for (size_t m = 0; m < row.size(); ++m) {
        if (line[2 * m + 1] != ',') return false;
        row[m] = rows::SignOfLetter(line[2 * m + 2]);
        if (row[m] == rows::SIGN_NONE) return false;
    }
    return true;
}

}  // namespace

const char* UploadGameLine(std::string_view name) {
    for (const char* game : GAMES)
        if (SameLetters(name, game)) return game;
    return nullptr;
}

namespace {

// A line of the file as a message shows it, in quotes. Built by appending:
// "'" + a temporary trips a false warning of GCC 12.
std::string QuotedLine(std::string_view line) {
    std::string quoted = "'";
    quoted += ui::Printable(line, 40);
    quoted += '\'';
    return quoted;
}

}  // namespace

UploadRead ReadUploadText(std::string_view text) {
    UploadRead read;
    const auto fail = [&read](int line, std::string problem) {
        read.ok = false;
        read.line = line;
        read.problem = std::move(problem);
        read.rows.clear();
        return read;
    };
    LineReader lines(text);
    while (lines.Next()) {
        const std::string_view line = lines.Line();
        const int lineNumber = lines.Number();
        if (line.empty()) continue;
        if (read.game.empty()) {
            const char* game = UploadGameLine(line);
            if (game == nullptr)
                return fail(lineNumber, QuotedLine(line) + " names no game; Stryktipset or Europatipset expected");
            read.game = game;
            continue;
        }
        std::array<rows::Sign, rows::MATCH_COUNT> row{};
        if (!ParseRow(line, row))
            return fail(lineNumber, QuotedLine(line) + " is no row E,s1,...,s13 of signs 1, X and 2");
        read.rows.push_back(row);
    }
    if (read.game.empty()) return fail(lines.Number(), "empty; a line Stryktipset or Europatipset expected");
    if (read.rows.empty()) return fail(lines.Number(), "no rows after the game's line");
    read.ok = true;
    return read;
}

}  // namespace week
