// The system the user builds: the rows, their number, and the per-match and
// per-sign settings that drive the generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rows {

using Sign = int16_t;

constexpr int MATCH_COUNT = 13;
constexpr int MAX_ROWS = 1008;
constexpr Sign SIGN_1 = 0;
constexpr Sign SIGN_X = 1;
constexpr Sign SIGN_2 = 2;
constexpr Sign SIGN_NONE = -1;
constexpr Sign SIGN_ALL = 6;

// The letter of each sign, as the screens, the files and the commands write it.
constexpr char SIGN_LETTERS[3] = {'1', 'X', '2'};
// The sign of the letter '1', 'X' (or 'x') or '2'; SIGN_NONE for any other.
constexpr Sign SignOfLetter(char c) {
    return c == '1' ? SIGN_1 : c == 'X' || c == 'x' ? SIGN_X : c == '2' ? SIGN_2 : SIGN_NONE;
}
// A row's text, "1X21X1121X2X1": one letter a sign, '-' for a match without one.
std::string RowText(std::span<const Sign> row);

// The grid on the main screen shows the rows a page at a time.
constexpr int ROWS_PER_PAGE = 12;

// A number of signs counted in half signs, as the sign targets are stored:
// 7 signs are 14, 6.5 signs are 13.
struct HalfSigns {
    int16_t halves = 0;

    constexpr int Whole() const { return halves / 2; }
    constexpr bool HasHalf() const { return halves % 2 != 0; }
    constexpr bool operator==(const HalfSigns&) const = default;
};

// The settings block as stored, little-endian 16-bit values at these byte
// offsets: RowCount, MatchOdds (match by match, signs 1, X, 2), the reserved
// bytes, SignTargets, SignTolerances, ManualOddsMask.
constexpr int RESERVED_SIZE = 78;
constexpr int SETTINGS_ROW_COUNT_AT = 0;
constexpr int SETTINGS_ODDS_AT = SETTINGS_ROW_COUNT_AT + 2;
constexpr int SETTINGS_RESERVED_AT = SETTINGS_ODDS_AT + MATCH_COUNT * 3 * 2;
constexpr int SETTINGS_TARGETS_AT = SETTINGS_RESERVED_AT + RESERVED_SIZE;
constexpr int SETTINGS_TOLERANCES_AT = SETTINGS_TARGETS_AT + 3 * 2;
constexpr int SETTINGS_MASK_AT = SETTINGS_TOLERANCES_AT + 3 * 2;
constexpr int SETTINGS_BLOCK_SIZE = SETTINGS_MASK_AT + 2;
static_assert(SETTINGS_TARGETS_AT == 158 && SETTINGS_BLOCK_SIZE == 172, "the stored layout of the settings");

// The system the user builds, as play1.pl1 holds it: a value owned by the
// top of the program and handed by reference to what reads or changes it.
// A fresh RowSystem{} is the state before start-up; InitRowsAndSettings gives it
// the start-up defaults and its row table.
struct RowSystem {
    // MAX_ROWS x MATCH_COUNT cells, row-major: cell (r, m) at r * 13 + m.
    // Empty until InitRowsAndSettings.
    std::vector<Sign> RowTable;
    int16_t RowCount = 0;
    int16_t MatchOdds[MATCH_COUNT][3] = {};  // per mille, signs 1, X, 2
    uint8_t settingsReserved[RESERVED_SIZE] = {};
    HalfSigns SignTargets[3] = {};
    int16_t SignTolerances[3] = {};  // whole signs
    uint16_t ManualOddsMask = 0;
    int16_t TryCount = 25000;

    Sign& Cell(int row, int match) { return RowTable[CellIndex(row, match)]; }
    const Sign& Cell(int row, int match) const { return RowTable[CellIndex(row, match)]; }
    // Cell (r, m)'s place in RowTable, worked out in size_t: no int product
    // to overflow first.
    static size_t CellIndex(int row, int match) {
        return static_cast<size_t>(row) * MATCH_COUNT + static_cast<size_t>(match);
    }

    void ClearAllRows();
    // The odds of every match not set by hand, from the sign targets.
    void RecomputeOdds();
    void SetManualOdds(int16_t match);
    void ClearManualOdds();
    bool IsManualOdds(int16_t match) const;

    // The settings block as stored (the offsets above).
    void PackSettingsBlock(uint8_t out[SETTINGS_BLOCK_SIZE]) const;
    void UnpackSettingsBlock(const uint8_t in[SETTINGS_BLOCK_SIZE]);
};

// The start-up defaults (two rows, 7/3/3 with tolerance 0, odds from them,
// every row empty), the row table allocated on first use; a table that
// cannot be had ends the program with its system error.
void InitRowsAndSettings(RowSystem& sys);

}  // namespace rows
