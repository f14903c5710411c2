#include "rows/rowsystem.h"

#include <cstring>
#include <new>

#include "platform/le16.h"
#include "ui/session.h"

namespace rows {

std::string RowText(std::span<const Sign> row) {
    std::string text;
    for (const Sign s : row) text += s >= SIGN_1 && s <= SIGN_2 ? SIGN_LETTERS[s] : '-';
    return text;
}

void InitRowsAndSettings(RowSystem& sys) {
    sys.RowCount = 2;
    if (sys.RowTable.empty()) {
        // Allocated once and kept for the whole run.
        try {
            sys.RowTable.resize(static_cast<size_t>(MAX_ROWS) * MATCH_COUNT);
        } catch (const std::bad_alloc&) {
            ui::SystemError(ui::SystemFault::NO_MEMORY_FOR_ROWS);
        }
    }
    sys.ClearAllRows();
    sys.SignTargets[0].halves = 14;
    sys.SignTargets[1].halves = 6;
    sys.SignTargets[2].halves = 6;
    sys.SignTolerances[0] = sys.SignTolerances[1] = sys.SignTolerances[2] = 0;
    sys.ClearManualOdds();
    sys.RecomputeOdds();
}

void RowSystem::ClearAllRows() {
    for (Sign& cell : RowTable) cell = SIGN_NONE;
}

void RowSystem::RecomputeOdds() {
    for (int m = 0; m < MATCH_COUNT; ++m) {
        if (IsManualOdds(static_cast<int16_t>(m))) continue;
        for (int k = 0; k < 3; ++k) {
            // 16-bit arithmetic as the stored values expect: 26 * 1000 / 2 fits.
            const auto half = static_cast<int16_t>(SignTargets[k].halves * 1000 / 2);
            MatchOdds[m][k] = static_cast<int16_t>((half + 6) / 13);
        }
    }
}

void RowSystem::SetManualOdds(int16_t match) { ManualOddsMask = static_cast<uint16_t>(ManualOddsMask | (1u << match)); }
void RowSystem::ClearManualOdds() { ManualOddsMask = 0; }
bool RowSystem::IsManualOdds(int16_t match) const { return (ManualOddsMask & (1u << match)) != 0; }

void RowSystem::PackSettingsBlock(uint8_t out[SETTINGS_BLOCK_SIZE]) const {
    le16::Put(out + SETTINGS_ROW_COUNT_AT, static_cast<uint16_t>(RowCount));
    for (size_t m = 0; m < MATCH_COUNT; ++m)
        for (size_t k = 0; k < 3; ++k)
            le16::Put(out + SETTINGS_ODDS_AT + 2 * (3 * m + k), static_cast<uint16_t>(MatchOdds[m][k]));
    std::memcpy(out + SETTINGS_RESERVED_AT, settingsReserved, RESERVED_SIZE);
    for (size_t k = 0; k < 3; ++k) {
        le16::Put(out + SETTINGS_TARGETS_AT + 2 * k, static_cast<uint16_t>(SignTargets[k].halves));
        le16::Put(out + SETTINGS_TOLERANCES_AT + 2 * k, static_cast<uint16_t>(SignTolerances[k]));
    }
    le16::Put(out + SETTINGS_MASK_AT, ManualOddsMask);
}

void RowSystem::UnpackSettingsBlock(const uint8_t in[SETTINGS_BLOCK_SIZE]) {
    RowCount = static_cast<int16_t>(le16::Get(in + SETTINGS_ROW_COUNT_AT));
    for (size_t m = 0; m < MATCH_COUNT; ++m)
        for (size_t k = 0; k < 3; ++k)
            MatchOdds[m][k] = static_cast<int16_t>(le16::Get(in + SETTINGS_ODDS_AT + 2 * (3 * m + k)));
    std::memcpy(settingsReserved, in + SETTINGS_RESERVED_AT, RESERVED_SIZE);
    for (size_t k = 0; k < 3; ++k) {
        SignTargets[k].halves = static_cast<int16_t>(le16::Get(in + SETTINGS_TARGETS_AT + 2 * k));
        SignTolerances[k] = static_cast<int16_t>(le16::Get(in + SETTINGS_TOLERANCES_AT + 2 * k));
    }
    ManualOddsMask = le16::Get(in + SETTINGS_MASK_AT);
}

}  // namespace rows
