// The system the user builds: the rows, their number, and the per-match and
// per-sign settings that drive the generator.
#pragma once

#include <cstdint>

using Sign = int16_t;

constexpr int MATCH_COUNT = 13;
constexpr int MAX_ROWS = 1008;
constexpr Sign SIGN_1 = 0;
constexpr Sign SIGN_X = 1;
constexpr Sign SIGN_2 = 2;
constexpr Sign SIGN_NONE = -1;
constexpr Sign SIGN_ALL = 6;

// The grid on the main screen shows the rows a page at a time.
constexpr int ROWS_PER_PAGE = 12;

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

// MAX_ROWS x MATCH_COUNT cells, row-major: cell (r, m) at r * 13 + m.
extern Sign* RowTable;
extern int16_t RowCount;
extern int16_t MatchOdds[MATCH_COUNT][3];  // per mille, signs 1, X, 2
extern uint8_t SettingsReserved[RESERVED_SIZE];
extern int16_t SignTargets[3];     // half units
extern int16_t SignTolerances[3];  // whole signs
extern uint16_t ManualOddsMask;
extern int16_t TryCount;

inline Sign& Cell(int row, int match) { return RowTable[row * MATCH_COUNT + match]; }

void InitRowsAndSettings();
void ClearAllRows();
void RecomputeOdds();
void SetManualOdds(int16_t match);
void ClearManualOdds();
bool IsManualOdds(int16_t match);

// The settings block as stored (the offsets above).
void PackSettingsBlock(uint8_t out[SETTINGS_BLOCK_SIZE]);
void UnpackSettingsBlock(const uint8_t in[SETTINGS_BLOCK_SIZE]);
