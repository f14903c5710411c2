// play1.pl1 laid out by hand, byte by byte as the program has always written
// it, for the tests that start from a row file of their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rows/rowsystem.h"

// The settings block of a hand-made row file.
struct HandRowFile {
    std::array<std::array<int, 3>, rows::MATCH_COUNT> odds{};  // per mille, signs 1, X, 2
    std::string reserved = std::string(rows::RESERVED_SIZE, '\0');
    std::array<int, 3> targets = {15, 5, 6};  // in half signs: 7.5, 2.5, 3
    std::array<int, 3> tolerances = {1, 2, 0};
    int manualOddsMask = 0;
};

// The file of those settings and the rows, each 13 characters '1', 'X', '2'
// or '-' for an empty cell.
inline std::string RowFileBytes(const HandRowFile& settings, const std::vector<std::string>& rowTexts) {
    std::string b;
    const auto put16 = [&b](int v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
    };
    put16(static_cast<int>(rowTexts.size()));
    for (const auto& match : settings.odds)
        for (const int v : match) put16(v);
    b += settings.reserved;
    for (const int v : settings.targets) put16(v);
    for (const int v : settings.tolerances) put16(v);
    put16(settings.manualOddsMask);
    for (const std::string& row : rowTexts)
        for (const char c : row) put16(rows::SignOfLetter(c));
    return b;
}
