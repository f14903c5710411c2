// Reduced systems over any guard pattern: singles, half guards (two signs) and
// full guards (all three), cut down from the full system to rows that still
// hold a guarantee: whatever result the guards cover, some row has at least
// G right. The rows are a covering code of radius 13 - G over the guarded
// matches (correct/covering); every system is proven over every covered
// result before it is used.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "correct/covering.h"
#include "datamanifest.h"
#include "rows/rowsystem.h"

namespace correct {

constexpr int GUARANTEE_LOW = 10;
constexpr int GUARANTEE_HIGH = 12;
constexpr int GUARANTEE_DEFAULT = 11;

// The signs played on each match: bit 0 for "1", bit 1 for "X", bit 2 for "2".
using GuardPattern = std::array<uint8_t, rows::MATCH_COUNT>;
using SystemRow = std::array<rows::Sign, rows::MATCH_COUNT>;

// GUARDS as the command line gives it: 13 groups separated by commas, each a
// single sign, a half guard ("1X", "12", "X2" in either order) or a full guard
// ("1X2" in any order); x stands for X. False with a problem in a few words
// for anything else, and for a pattern with no guard at all.
bool ParseGuards(const std::string& text, GuardPattern& guards, std::string& problem);
// The pattern as ParseGuards reads it, signs in the order 1, X, 2.
std::string GuardsText(const GuardPattern& guards);

// Rows of the full system: every covered result once.
uint64_t FullSystemRows(const GuardPattern& guards);
// No system with the guarantee has fewer rows: the full system's size over
// the results one row holds to the guarantee, rounded up.
uint64_t ReducedRowsBound(const GuardPattern& guards, int guarantee);

// A small system with the guarantee, its rows in sign order (1 before X
// before 2, match by match): the singles as given, each guarded match one of
// its signs. Computed from the pattern, the guarantee, the effort and the
// known codes alone, so the same input always gives the same rows. Never
// fewer than 2 rows (the least a row file holds); empty when no system of at
// most MAX_ROWS rows was found. The effort is in the work units of
// cover::BuildCover; 0 keeps to the constructions, without a search. Throws
// std::bad_alloc when memory runs out.
constexpr uint64_t DEFAULT_EFFORT = UINT64_MAX;  // cover::DefaultEffort of the pattern
std::vector<SystemRow> BuildReducedSystem(const GuardPattern& guards, int guarantee, uint64_t effort = DEFAULT_EFFORT,
                                          const std::vector<cover::KnownCode>& known = {},
                                          cover::BuildReport* report = nullptr);

// The proof, one covered result after the other: true when every result the
// guards cover has a row with at least `guarantee` right. Otherwise false,
// and missed (when given) is the first result without one.
bool ProveReducedSystem(const GuardPattern& guards, int guarantee, const std::vector<SystemRow>& rows,
                        SystemRow* missed = nullptr);

// The R-system tables rtable.7 .. rtable.11 in the program's directory as
// codes of full guards with radius 2. A table that is missing or cannot be
// read is left out.
std::vector<cover::KnownCode> RSystemCodes();

// The record codes in the file "covers" in the program's directory
// (tools/mkcovers makes it): the file is taken only when its size and CRC-32
// are those data/manifest gives, and otherwise left out whole.
constexpr size_t COVER_FILE_SIZE = datamanifest::COVERS_SIZE;
constexpr uint32_t COVER_FILE_CHECKSUM = datamanifest::COVERS_CRC;
std::vector<cover::KnownCode> RecordCodes();
// What reduce starts from: the R-system tables and the record codes.
std::vector<cover::KnownCode> KnownCodes();

}  // namespace correct
