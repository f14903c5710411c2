// The week's odds from a text file: per match either the percentages the
// public played (or the player's own estimate) or a bookmaker's decimal odds,
// turned into the per-mille MatchOdds the program works with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rows/rowtable.h"

struct OddsFileRead {
    bool ok = false;
    int line = 0;         // 1-based line of the problem (the last line when matches are missing)
    std::string problem;  // what is wrong, in a few words
    int16_t odds[MATCH_COUNT][3] = {};  // per mille, signs 1, X, 2; each match sums to 1000
};

// Reads the whole text of an odds file. Blank lines and lines starting with
// '#' are skipped, and so is a first line that only names columns. Each
// of the 13 data lines holds three numbers, optionally after one text field,
// separated by ',', ';', tabs or blanks; on a line with ';' a ',' inside a
// number is its decimal mark.
OddsFileRead ReadOddsText(std::string_view text);

// Three numbers in millionths as per mille: percentages when they add up to
// 100 (within 1), else decimal odds when all are above 1.00 and their inverses
// add up to 1.00 .. 1.50 (the margin spread evenly). The per mille are rounded
// by largest remainder so that they add up to exactly 1000. False when the
// numbers are neither.
bool PerMilleFromNumbers(const int64_t micro[3], int16_t perMille[3]);
