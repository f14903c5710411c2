#include "rows/rowtable.h"

#include <cstring>
#include <new>

#include "shell/system.h"

Sign* RowTable = nullptr;
int16_t RowCount = 0;
int16_t MatchOdds[MATCH_COUNT][3] = {};
uint8_t SettingsReserved[RESERVED_SIZE] = {};
int16_t SignTargets[3] = {};
int16_t SignTolerances[3] = {};
uint16_t ManualOddsMask = 0;
int16_t TryCount = 25000;

void InitRowsAndSettings() {
    RowCount = 2;
    if (RowTable == nullptr) {
        // Allocated once and kept for the whole run.
        RowTable = new (std::nothrow) Sign[MAX_ROWS * MATCH_COUNT];
        if (RowTable == nullptr) SystemError(25);
    }
    ClearAllRows();
    SignTargets[0] = 14;
    SignTargets[1] = 6;
    SignTargets[2] = 6;
    SignTolerances[0] = SignTolerances[1] = SignTolerances[2] = 0;
    ClearManualOdds();
    RecomputeOdds();
}

void ClearAllRows() {
    for (int i = 0; i < MAX_ROWS * MATCH_COUNT; ++i) RowTable[i] = SIGN_NONE;
}

void RecomputeOdds() {
    for (int m = 0; m < MATCH_COUNT; ++m) {
        if (IsManualOdds(static_cast<int16_t>(m))) continue;
        for (int k = 0; k < 3; ++k) {
            // 16-bit arithmetic as the stored values expect: 26 * 1000 / 2 fits.
            const auto half = static_cast<int16_t>(SignTargets[k] * 1000 / 2);
            MatchOdds[m][k] = static_cast<int16_t>((half + 6) / 13);
        }
    }
}

void SetManualOdds(int16_t match) { ManualOddsMask = static_cast<uint16_t>(ManualOddsMask | (1u << match)); }
void ClearManualOdds() { ManualOddsMask = 0; }
bool IsManualOdds(int16_t match) { return (ManualOddsMask & (1u << match)) != 0; }

namespace {
void Put16(uint8_t*& p, uint16_t v) {
    *p++ = static_cast<uint8_t>(v & 0xFF);
    *p++ = static_cast<uint8_t>(v >> 8);
}
uint16_t Get16(const uint8_t*& p) {
    const auto v = static_cast<uint16_t>(p[0] | (p[1] << 8));
    p += 2;
    return v;
}
}  // namespace

void PackSettingsBlock(uint8_t out[SETTINGS_BLOCK_SIZE]) {
    uint8_t* p = out;
    Put16(p, static_cast<uint16_t>(RowCount));
    for (auto& match : MatchOdds)
        for (int16_t v : match) Put16(p, static_cast<uint16_t>(v));
    std::memcpy(p, SettingsReserved, RESERVED_SIZE);
    p += RESERVED_SIZE;
    for (int16_t v : SignTargets) Put16(p, static_cast<uint16_t>(v));
    for (int16_t v : SignTolerances) Put16(p, static_cast<uint16_t>(v));
    Put16(p, ManualOddsMask);
}

void UnpackSettingsBlock(const uint8_t in[SETTINGS_BLOCK_SIZE]) {
    const uint8_t* p = in;
    RowCount = static_cast<int16_t>(Get16(p));
    for (auto& match : MatchOdds)
        for (int16_t& v : match) v = static_cast<int16_t>(Get16(p));
    std::memcpy(SettingsReserved, p, RESERVED_SIZE);
    p += RESERVED_SIZE;
    for (int16_t& v : SignTargets) v = static_cast<int16_t>(Get16(p));
    for (int16_t& v : SignTolerances) v = static_cast<int16_t>(Get16(p));
    ManualOddsMask = Get16(p);
}
