#include "correct/reduce.h"

#include <algorithm>
#include <bit>

#include <zlib.h>

#include "correct/rtable.h"
#include "platform/files.h"
#include "platform/utf8.h"
#include "ui/printable.h"
#include "ui/session.h"

namespace correct {

namespace {

int SignCount(uint8_t signs) { return std::popcount(static_cast<unsigned>(signs)); }

// The guarded matches as the covering code sees them: the full guards first,
// then the half ones, each in match order; a word's value on a coordinate is
// the place of the sign among the match's signs.
struct Layout {
    cover::Shape shape;
    std::array<int, rows::MATCH_COUNT> match{};  // the match of each coordinate
};

Layout LayoutOf(const GuardPattern& guards, int guarantee) {
    Layout layout;
    int k = 0;
    for (const int wanted : {3, 2})
        for (int m = 0; m < rows::MATCH_COUNT; ++m)
            if (SignCount(guards[static_cast<size_t>(m)]) == wanted) layout.match[static_cast<size_t>(k++)] = m;
    for (const uint8_t g : guards) {
        if (SignCount(g) == 3) ++layout.shape.fulls;
        if (SignCount(g) == 2) ++layout.shape.halves;
    }
    layout.shape.radius = rows::MATCH_COUNT - guarantee;
    return layout;
}

// The place-th sign (0-based) a match is played with.
rows::Sign NthSign(uint8_t signs, int place) {
    for (rows::Sign s = rows::SIGN_1; s <= rows::SIGN_2; ++s)
        if ((signs >> s) & 1u) {
            if (place == 0) return s;
            --place;
        }
    return rows::SIGN_NONE;
}

SystemRow RowOf(const GuardPattern& guards, const Layout& layout, cover::Word w) {
    SystemRow row{};
    for (int m = 0; m < rows::MATCH_COUNT; ++m)
        row[static_cast<size_t>(m)] = NthSign(guards[static_cast<size_t>(m)], 0);
    const int coords = layout.shape.fulls + layout.shape.halves;
    for (int k = 0; k < coords; ++k) {
        const int m = layout.match[static_cast<size_t>(k)];
        row[static_cast<size_t>(m)] = NthSign(guards[static_cast<size_t>(m)], static_cast<int>((w >> (2 * k)) & 3u));
    }
    return row;
}

}  // namespace

bool ParseGuards(const std::string& text, GuardPattern& guards, std::string& problem) {
    std::vector<std::string> groups(1);
    for (const char c : text) {
        if (c == ',')
            groups.emplace_back();
        else
            groups.back() += c;
    }
    if (groups.size() != rows::MATCH_COUNT) {
        problem = "GUARDS is 13 groups separated by commas, not " + std::to_string(groups.size());
        return false;
    }
    bool guarded = false;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        const std::string& group = groups[static_cast<size_t>(m)];
        const std::string where = "match " + std::to_string(m + 1) + ": ";
        // What the user typed is quoted only through the escaper: no control
        // sequence reaches the terminal, and no character is cut in half.
        if (group.empty() || group.size() > 3) {
            problem = where;
            problem += "'" + ui::Printable(group, 20, ui::PRINTABLE_CHARACTERS);
            problem += "' is not 1 to 3 of the signs 1, X and 2";
            return false;
        }
        uint8_t signs = 0;
        for (size_t at = 0; at < group.size(); ++at) {
            const char c = group[at];
            const int s = rows::SignOfLetter(c);
            if (s < 0) {
                const std::string character = group.substr(at, utf8::Decode(group, at).length);
                problem =
                    where + "'" + ui::Printable(character, 20, ui::PRINTABLE_CHARACTERS) + "' is no sign (1, X or 2)";
                return false;
            }
            if ((signs >> s) & 1u) {
                problem = where + "the sign " + std::string(1, rows::SIGN_LETTERS[s]) + " twice";
                return false;
            }
            signs = static_cast<uint8_t>(signs | (1u << s));
        }
        guards[static_cast<size_t>(m)] = signs;
        guarded |= group.size() > 1;
    }
    if (!guarded) {
        problem = "no match is guarded: a reduced system needs a half or full guard";
        return false;
    }
    return true;
}

std::string GuardsText(const GuardPattern& guards) {
    std::string text;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        if (m > 0) text += ',';
        for (int s = 0; s < 3; ++s)
            if ((guards[static_cast<size_t>(m)] >> s) & 1u) text += rows::SIGN_LETTERS[s];
    }
    return text;
}

uint64_t FullSystemRows(const GuardPattern& guards) {
    return cover::SpaceSize(LayoutOf(guards, GUARANTEE_DEFAULT).shape);
}

uint64_t ReducedRowsBound(const GuardPattern& guards, int guarantee) {
    return cover::SphereBound(LayoutOf(guards, guarantee).shape);
}

std::vector<SystemRow> BuildReducedSystem(const GuardPattern& guards, int guarantee, uint64_t effort,
                                          const std::vector<cover::KnownCode>& known, cover::BuildReport* report) {
    const Layout layout = LayoutOf(guards, guarantee);
    if (effort == DEFAULT_EFFORT) effort = cover::DefaultEffort(layout.shape);
    const std::vector<cover::Word> code = cover::BuildCover(layout.shape, effort, rows::MAX_ROWS, known, report);
    std::vector<SystemRow> rows;
    rows.reserve(code.size() + 1);
    for (const cover::Word w : code) rows.push_back(RowOf(guards, layout, w));
    if (rows.size() == 1) {
        // One row holds the guarantee; a row file holds two at least: the
        // second takes the next sign on the first guarded match.
        SystemRow second = rows[0];
        const int m = layout.match[0];
        second[static_cast<size_t>(m)] = NthSign(guards[static_cast<size_t>(m)], 1);
        rows.push_back(second);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool ProveReducedSystem(const GuardPattern& guards, int guarantee, const std::vector<SystemRow>& rows,
                        SystemRow* missed) {
    // Results are numbered match by match over the guarded matches, each
    // digit the place of the result's sign among the match's signs.
    std::array<int, rows::MATCH_COUNT> guarded{};
    std::array<uint32_t, rows::MATCH_COUNT> place{};
    int count = 0;
    uint32_t results = 1;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        const int signs = SignCount(guards[static_cast<size_t>(m)]);
        if (signs < 2) continue;
        guarded[static_cast<size_t>(count)] = m;
        place[static_cast<size_t>(count)] = results;
        results *= static_cast<uint32_t>(signs);
        ++count;
    }
    const auto digitOf = [&guards](int m, rows::Sign s) {
        int digit = 0;
        for (rows::Sign t = rows::SIGN_1; t < s; ++t) digit += (guards[static_cast<size_t>(m)] >> t) & 1;
        return digit;
    };
    // Every result a row holds to the guarantee is marked: a row may be
    // wrong on at most 13 - G matches, a single that differs from the row
    // among them.
    std::vector<uint8_t> held(results, 0);
    for (const SystemRow& row : rows) {
        int wrong = 0;
        for (int m = 0; m < rows::MATCH_COUNT; ++m) {
            const uint8_t g = guards[static_cast<size_t>(m)];
            const rows::Sign s = row[static_cast<size_t>(m)];
            if (SignCount(g) == 1 && !(s >= rows::SIGN_1 && s <= rows::SIGN_2 && ((g >> s) & 1u))) ++wrong;
        }
        const int allowed = rows::MATCH_COUNT - guarantee - wrong;
        if (allowed < 0) continue;
        // Depth-first over the guarded matches: the row's sign where it is
        // played, any other sign at the cost of one more wrong.
        struct Frame {
            int k;
            int left;
            uint32_t index;
        };
        std::vector<Frame> stack{{0, allowed, 0}};
        while (!stack.empty()) {
            const Frame f = stack.back();
            stack.pop_back();
            if (f.k == count) {
                held[f.index] = 1;
                continue;
            }
            const int m = guarded[static_cast<size_t>(f.k)];
            const uint8_t g = guards[static_cast<size_t>(m)];
            const rows::Sign s = row[static_cast<size_t>(m)];
            for (rows::Sign t = rows::SIGN_1; t <= rows::SIGN_2; ++t) {
                if (!((g >> t) & 1u)) continue;
                const bool right = t == s;
                if (!right && f.left == 0) continue;
                stack.push_back({f.k + 1, f.left - (right ? 0 : 1),
                                 f.index + static_cast<uint32_t>(digitOf(m, t)) * place[static_cast<size_t>(f.k)]});
            }
        }
    }
    const auto first = std::find(held.begin(), held.end(), 0);
    if (first == held.end()) return true;
    if (missed != nullptr) {
        auto index = static_cast<uint32_t>(first - held.begin());
        for (int m = 0; m < rows::MATCH_COUNT; ++m)
            (*missed)[static_cast<size_t>(m)] = NthSign(guards[static_cast<size_t>(m)], 0);
        for (int k = 0; k < count; ++k) {
            const int m = guarded[static_cast<size_t>(k)];
            const int signs = SignCount(guards[static_cast<size_t>(m)]);
            (*missed)[static_cast<size_t>(m)] =
                NthSign(guards[static_cast<size_t>(m)], static_cast<int>(index % static_cast<uint32_t>(signs)));
            index /= static_cast<uint32_t>(signs);
        }
    }
    return false;
}

std::vector<cover::KnownCode> RSystemCodes() {
    std::vector<cover::KnownCode> codes;
    for (int16_t r = R_MIN; r <= R_MAX; ++r) {
        const int16_t rows = ReducedRowCount(r);
        const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(r);
        std::vector<uint8_t> bytes(2 * cells);
        const std::string path = ui::ProgramDir() + "rtable." + std::to_string(r);
        if (ui::ProgramDir().empty() || files::ReadBlock(path.c_str(), bytes.data(), bytes.size()) != files::DONE)
            continue;
        cover::KnownCode code{{r, 0, 2}, {}};
        bool usable = true;
        for (size_t row = 0; row < static_cast<size_t>(rows) && usable; ++row) {
            cover::Word w = 0;
            for (size_t k = 0; k < static_cast<size_t>(r); ++k) {
                const size_t i = row * static_cast<size_t>(r) + k;
                const auto value = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
                if (value < rows::SIGN_1 || value > rows::SIGN_2) usable = false;
                w |= static_cast<cover::Word>(value & 3) << (2 * k);
            }
            code.words.push_back(w);
        }
        if (usable) codes.push_back(std::move(code));
    }
    return codes;
}

std::vector<cover::KnownCode> RecordCodes() {
    std::vector<cover::KnownCode> codes;
    if (ui::ProgramDir().empty()) return codes;
    const std::string path = ui::ProgramDir() + "covers";
    // Read as the R-tables are: only a regular file, so that a pipe or a
    // device by that name never holds the program up, and exactly the bytes
    // that came with the program.
    std::vector<uint8_t> bytes(COVER_FILE_SIZE);
    bool longer = false;
    if (files::ReadBlock(path.c_str(), bytes.data(), bytes.size(), &longer) != files::DONE || longer ||
        crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())) != COVER_FILE_CHECKSUM)
        return codes;
    const auto word = [&bytes](size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    // Each code: full and half coordinates, the radius, 0, the number of
    // words, then the words.
    for (size_t at = 0; at + 8 <= bytes.size();) {
        cover::KnownCode code{{bytes[at], bytes[at + 1], bytes[at + 2]}, {}};
        const size_t count = word(at + 4);
        at += 8;
        if (count > (bytes.size() - at) / 4) break;
        for (size_t i = 0; i < count; ++i, at += 4) code.words.push_back(word(at));
        codes.push_back(std::move(code));
    }
    return codes;
}

std::vector<cover::KnownCode> KnownCodes() {
    std::vector<cover::KnownCode> codes = RSystemCodes();
    for (cover::KnownCode& code : RecordCodes()) codes.push_back(std::move(code));
    return codes;
}

}  // namespace correct
