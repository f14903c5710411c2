// mkcovers -- builds data/covers, the record covering codes reduce starts from.
//
//   cmake --build build-dev --target mkcovers && build-dev/mkcovers data/covers
//
// records its size and CRC-32 in data/manifest (tools/manifest.h), from which
// the build gives the program COVER_FILE_SIZE and COVER_FILE_CHECKSUM
// (correct/reduce.h). The target covers_check (scripts/test --slow) makes it
// again and holds it against data/. With `explore F H R r s goal
// [tries]` it searches maps instead: the group Z3^r x Z2^s, tries maps of
// random extra columns (or every weight of one extra full column), and prints
// each map whose code has at most goal words, as a recipe for the table below.
//
// First the records of the recipes, each by the matrix method (MatrixCover
// in correct/covering.h): the first r full and s half coordinates map onto
// the unit elements of Z3^r x Z2^s, the others onto the recipe's columns, a
// set that dominates the quotient is searched from a fixed seed, and the code
// is every word whose image lies in the set. Then the small shapes (spaces
// of at most 729 words, searched for a bounded effort) and a few larger ones
// (searched as reduce searches a pattern), the smallest first: each is
// searched by BuildCover with the codes kept so far at hand, and its code
// is kept where the search makes it smaller than the constructions alone.
// Then each of the operator's R-systems (tools/rsystems.inc, which the tests hold reduce to) that the
// constructions with the codes so far do not reach is searched as a whole,
// for reduce's effort and, where that is not enough, ten times as long, and
// its code kept where that gives fewer rows. Then each pattern of HELD,
// where the codes so far lead reduce's search to more rows than before them
// (tools/reducesweep.inc, which the benchmark also reads): the better of the search without them and one
// ten times as long with them is kept, so that no pattern takes more rows
// than before. Every code is proven word by word over the whole space before
// it is written; the tool ends non-zero if one fails. After all of them come
// the codes of tools/adsum (AddGluedCodes), remade from the columns their
// searches found (`cosets R N T K seed tries` and `glue ...` run those
// searches), then the codes tools/mkmatrix found, kept as their words
// (STORED_CODES), then the codes `sweep ROWS COLUMNS RADIUS COSETS STEPS
// SEED FIRST MAPS` found, the matrix method over the maps in a fixed order,
// and last the codes `orbits FULLS HALVES RADIUS ORBITS GENERATORS SEED STEPS
// STARTS` found, unions of orbits of a group of translations, each remade by
// the search from its seed (ORBIT_CODES).
//
// Codes are only ever added at the end, so that every search above runs as
// it did before and keeps its codes.
//
// The file: for each code a header of four bytes (full coordinates, half
// coordinates, radius, 0) and the number of words as 32-bit little-endian,
// then the words, each 32-bit little-endian, coordinate k's value in bits 2k
// and 2k + 1, the full coordinates first.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "correct/covering.h"
#include "correct/splitmix.h"
#include "tools/adsum.h"
#include "tools/manifest.h"

namespace {

using correct::SplitMix64;
using correct::cover::Shape;
using correct::cover::Word;

struct Recipe {
    Shape shape;
    int r, s;
    std::vector<uint32_t> extra;  // the columns after the unit ones
    uint64_t effort;
    uint64_t seed;
    uint64_t floor;
};

constexpr uint64_t SMALL_SPACE = 729;          // every shape of at most this many words is searched
constexpr uint64_t SMALL_EFFORT = 30'000'000;  // and for at most this effort
// The larger shapes searched with reduce's own effort, as factors of patterns.
const Shape LARGER_SHAPES[] = {{7, 0, 2}, {9, 0, 2}};
constexpr uint64_t R_SYSTEM_EFFORT = 10;  // times reduce's own for an R-system not reached
constexpr uint64_t LIMIT = 1u << 20;

uint32_t Power(uint32_t b, int e) {
    uint32_t p = 1;
    while (e-- > 0) p *= b;
    return p;
}

std::vector<uint32_t> Columns(const Shape& shape, int r, int s, const std::vector<uint32_t>& extra) {
    std::vector<uint32_t> columns;
    size_t next = 0;
    for (int k = 0; k < shape.fulls; ++k) columns.push_back(k < r ? Power(3, k) : extra[next++]);
    for (int k = 0; k < shape.halves; ++k) columns.push_back(k < s ? Power(3, r) * Power(2, k) : extra[next++]);
    return columns;
}

struct RSystem {
    int fulls, halves, guarantee, rows;
};

const RSystem R_SYSTEMS[] = {
#include "rsystems.inc"
};

// The sizes reduce gave before the record codes, for every pattern.
struct SweepEntry {
    int fulls, halves, guarantee, before;
};

const SweepEntry SWEEP[] = {
#include "reducesweep.inc"
};

// The patterns whose search the record codes led to more rows than before
// (the benchmark's sweep says GREW without their own code).
struct Held {
    int fulls, halves, guarantee;
};

const Held HELD[] = {
    {0, 12, 12},
    {2, 7, 12},
    {5, 2, 11},
};

// The records, each remade from its recipe.
const Recipe RECIPES[] = {
    // {{fulls, halves, radius}, r, s, {extra columns}, effort, seed, floor}
    {{8, 0, 1}, 6, 0, {192, 555}, 20000000u, 1005u, 54u},  // 486 words (Fernandes and Rechtschaffen's size)
};

int Explore(const Shape& shape, int r, int s, uint64_t goal, int tries, uint64_t effort) {
    const int extraFull = shape.fulls - r;
    const int extraHalf = shape.halves - s;
    const uint32_t threes = Power(3, r);
    const uint32_t twos = Power(2, s);
    const uint64_t kernel = correct::cover::SpaceSize(shape) / (static_cast<uint64_t>(threes) * twos);
    const uint64_t floor = (goal + kernel - 1) / kernel;
    SplitMix64 rng{0x5EEDu + static_cast<uint64_t>(shape.fulls * 1000 + shape.halves * 100 + shape.radius * 10 + r)};
    uint64_t best = UINT64_MAX;
    for (int t = 0; t < tries; ++t) {
        std::vector<uint32_t> extra;
        if (extraFull == 1 && extraHalf == 0 && t < r) {
            extra.push_back((Power(3, t + 1) - 1) / 2);  // weight t + 1, all ones
        } else {
            for (int k = 0; k < extraFull; ++k) extra.push_back(1 + rng.BelowByRemainder(threes - 1));
            for (int k = 0; k < extraHalf; ++k) extra.push_back(threes * (1 + rng.BelowByRemainder(twos - 1)));
        }
        const uint64_t seed = 1000u + static_cast<uint64_t>(t);
        const auto start = std::chrono::steady_clock::now();
        const std::vector<Word> code =
            correct::cover::MatrixCover(shape, r, s, Columns(shape, r, s, extra), effort, seed, floor);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (code.size() < best || code.size() <= goal) {
            best = std::min<uint64_t>(best, code.size());
            std::printf("try %d: %zu words (%.1f s)  {{%d, %d, %d}, %d, %d, {", t, code.size(), secs, shape.fulls,
                        shape.halves, shape.radius, r, s);
            for (size_t i = 0; i < extra.size(); ++i) std::printf("%s%u", i ? ", " : "", extra[i]);
            std::printf("}, %lluu, %lluu, %lluu},\n", static_cast<unsigned long long>(effort),
                        static_cast<unsigned long long>(seed), static_cast<unsigned long long>(floor));
            std::fflush(stdout);
        }
    }
    return 0;
}

// Codes found by tools/mkmatrix and kept as their words. Each word is a
// number in mixed radix: the full coordinates' values as base-3 digits,
// coordinate 0 lowest, then the half coordinates' values as the bits above
// 3^fulls.
struct StoredCode {
    Shape shape;
    std::vector<uint32_t> words;
};

const StoredCode STORED_CODES[] = {
    // 34 words for 7 full + 2 half at 10 right, as the operator's R 7-2-34:
    // the 34 words of 7 full at 11 right, each given two half signs of its own.
    {{7, 2, 3}, {2409, 2573, 2629, 2731, 2790, 2993, 3093, 3257, 3397, 3415, 3650, 3870, 4022, 4180, 4195, 4215, 4412,
                 4474, 4575, 4635, 4739, 4885, 5042, 5212, 5373, 5623, 5745, 5780, 5983, 6045, 6144, 6221, 6241, 6551}},
    // 17 words for 6 full + 2 half at 10 right (18 before): the 17 words of 6
    // full at 11 right, each with half signs of its own.
    {{6, 2, 3}, {789, 874, 927, 950, 1005, 1039, 1090, 1166, 1313, 1498, 1574, 1844, 1926, 1964, 2026, 2046, 2131}},
};

std::vector<Word> StoredWords(const StoredCode& stored) {
    const uint32_t threes = Power(3, stored.shape.fulls);
    std::vector<Word> code;
    for (const uint32_t number : stored.words) {
        Word w = 0;
        uint32_t a = number % threes;
        for (int k = 0; k < stored.shape.fulls; ++k, a /= 3) w |= static_cast<Word>(a % 3) << (2 * k);
        const uint32_t b = number / threes;
        for (int k = 0; k < stored.shape.halves; ++k)
            w |= static_cast<Word>((b >> k) & 1) << (2 * (stored.shape.fulls + k));
        code.push_back(w);
    }
    return code;
}

template <class Add>
void AddStoredCodes(const Add& add) {
    for (const StoredCode& stored : STORED_CODES) add(stored.shape, StoredWords(stored));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The codes of tools/adsum, each remade from what its search found and
// proven like the others; searched with `mkcovers cosets` (and `mkcovers
// glue` for the amalgamated direct sum with the Hamming code [4,2], which
// has reached none yet).
//
// A parity-check matrix of 6 rows over GF(3) whose [11, 5] code has covering
// radius 3 (every syndrome is the sum of at most three column multiples):
// 243 words for 11 full at 10 right, where the best product gave 306. Found
// by `mkcovers cosets 6 11 3 1 1 200000` in about six seconds; the columns in
// base 3, lowest digit first.
const adsum::Cosets LINEAR_11{{1, 3, 9, 27, 81, 243, 571, 53, 387, 404, 7}, {0}};

// The matrix method with a searched map, as RECIPES above, for a record
// found after those: 10 full at 10 right, 108 words (12 cosets of Z3^8, each
// the preimage of 9 words), where the constructions gave 135. Found by
// `mkcovers explore 10 0 3 8 0 108 300 100000000` (its try 252) in under a
// minute.
const Recipe LATER_RECIPES[] = {
    {{10, 0, 3}, 8, 0, {4383, 1654}, 100000000u, 1252u, 12u},
};

void AddGluedCodes(const std::function<void(const Shape&, const std::vector<Word>&)>& add) {
    add({11, 0, 3}, adsum::CosetCode(6, 11, LINEAR_11).words);
    for (const Recipe& recipe : LATER_RECIPES)
        add(recipe.shape, correct::cover::MatrixCover(recipe.shape, recipe.r, recipe.s,
                                                      Columns(recipe.shape, recipe.r, recipe.s, recipe.extra),
                                                      recipe.effort, recipe.seed, recipe.floor));
}

// Codes the sweep of maps found (`mkcovers sweep`), kept as the columns of
// their parity-check matrix and their leaders, remade by CosetCode and
// proven like the others; appended after all the codes above.
//
// 9 full at 10 right in 54 words, where the constructions gave 63: six
// cosets of a [9, 2] code, the preimages of six syndromes in Z3^7 whose
// translates of the syndromes of the words within radius 3 of 0 cover
// Z3^7. The first extra column has weight six. Found by `mkcovers sweep 7 9
// 3 6 20000 3 33 1` in 0.1 s: map 33 of the sweep's order, whose search
// from other seeds often stalls a few syndromes short.
const adsum::Cosets SWEPT_9_3{{1, 3, 9, 27, 81, 243, 729, 364, 5}, {1920, 1262, 61, 376, 1631, 1308}};

void AddSweptCodes(const std::function<void(const Shape&, const std::vector<Word>&)>& add) {
    add({9, 0, 3}, adsum::CosetCode(7, 9, SWEPT_9_3).words);
}

// The generators of a group of translations as written on the command line
// and below: words of the shape, separated by commas, each a digit per
// coordinate, coordinate 0 first (the full coordinates 0 to 2, the half ones 0
// or 1). False for anything else.
bool ParseGenerators(const Shape& shape, const std::string& text, std::vector<Word>& generators) {
    const size_t n = static_cast<size_t>(shape.fulls) + static_cast<size_t>(shape.halves);
    generators.clear();
    size_t at = 0;
    for (;;) {
        const size_t end = std::min(text.find(',', at), text.size());
        if (end - at != n) return false;
        Word w = 0;
        for (size_t k = 0; k < n; ++k) {
            const char limit = static_cast<int>(k) < shape.fulls ? '2' : '1';
            const char c = text[at + k];
            if (c < '0' || c > limit) return false;
            w |= static_cast<Word>(c - '0') << (2 * k);
        }
        generators.push_back(w);
        if (end == text.size()) return true;
        at = end + 1;
    }
}

// Codes the orbit search found (`mkcovers orbits`), kept as the group, the
// number of orbits and the seed and steps of the search, remade by the search
// itself and proven like the others; appended after all the codes above.
struct OrbitRecipe {
    Shape shape;
    const char* generators;
    int orbits;
    uint64_t seed;
    uint64_t steps;
};

const OrbitRecipe ORBIT_CODES[] = {
    // 9 full at 11 right in 219 words, the best known (the R-table gave 222,
    // reduce's search 221): 73 orbits {c, c + v, c + 2v}, v = 000000111.
    // `mkcovers orbits 9 0 2 73 000000111 1 40000 5` finds it from seed 2 in
    // 21,911 steps (seed 1 leaves 33 orbits uncovered in 40,000).
    {{9, 0, 2}, "000000111", 73, 2u, 22000u},
    // 6 full + 4 half at 10 right in 46 words (48 before; the operator's
    // R-system has 44): 23 pairs {w, w + 0000001111}, each word and the word
    // with its four half signs flipped. `mkcovers orbits 6 4 3 23 0000001111
    // 1 30000 8` finds it from seed 1 in 3,410 steps.
    {{6, 4, 3}, "0000001111", 23, 1u, 3500u},
};

void AddOrbitCodes(const std::function<void(const Shape&, const std::vector<Word>&)>& add) {
    for (const OrbitRecipe& recipe : ORBIT_CODES) {
        std::vector<Word> generators;
        if (!ParseGenerators(recipe.shape, recipe.generators, generators)) generators.clear();
        add(recipe.shape,
            adsum::SearchOrbits(recipe.shape, generators, recipe.orbits, recipe.seed, recipe.steps).words);
    }
}

int Glue(char** argv) {
    // mkcovers glue LENGTH SIZE RADIUS PARTS SEED STEPS STARTS: a code of
    // LENGTH full coordinates and SIZE words whose sum with PARTS Hamming
    // codes [4,2] (1 or 2, glued one after the other) covers at RADIUS.
    const int length = std::atoi(argv[2]);
    const int size = std::atoi(argv[3]);
    const int radius = std::atoi(argv[4]);
    adsum::Code part = adsum::Hamming();
    for (int k = 1; k < std::atoi(argv[5]); ++k) part = adsum::Glue(part, adsum::Hamming());
    const auto start = std::chrono::steady_clock::now();
    const adsum::Code a = adsum::SearchPart(length, size, part, radius, std::strtoull(argv[6], nullptr, 10),
                                            std::strtoull(argv[7], nullptr, 10), std::atoi(argv[8]), true);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (a.words.empty()) {
        std::printf("none found (%.1f s)\n", secs);
        return 1;
    }
    const adsum::Code sum = adsum::Glue(a, part);
    const bool covers = correct::cover::IsCover({sum.length, 0, radius}, sum.words);
    std::printf("%zu words (%.1f s); the sum: %zu words, length %d, radius %d, %s\n", a.words.size(), secs,
                sum.words.size(), sum.length, radius, covers ? "proven" : "NOT A COVER");
    for (size_t i = 0; i < a.words.size(); ++i)
        std::printf("0x%05X,%s", a.words[i], i % 8 == 7 || i + 1 == a.words.size() ? "\n" : " ");
    return covers ? 0 : 1;
}

// What `cosets` and `sweep` found: the code's size, proven, and its recipe.
int ReportCosets(int rows, int columns, int radius, const adsum::Cosets& found, double secs) {
    if (found.check.empty()) {
        std::printf("none found (%.1f s)\n", secs);
        return 1;
    }
    const adsum::Code code = adsum::CosetCode(rows, columns, found);
    const bool covers = correct::cover::IsCover({columns, 0, radius}, code.words);
    std::printf("%zu words (%.1f s), %s; columns:", code.words.size(), secs, covers ? "proven" : "NOT A COVER");
    for (const uint32_t c : found.check) std::printf(" %u", c);
    std::printf("; leaders:");
    for (const uint32_t l : found.leaders) std::printf(" %u", l);
    std::printf("\n");
    return covers ? 0 : 1;
}

int SearchCosets(char** argv) {
    // mkcovers cosets ROWS COLUMNS RADIUS COSETS SEED TRIES
    const int rows = std::atoi(argv[2]);
    const int columns = std::atoi(argv[3]);
    const int radius = std::atoi(argv[4]);
    const auto start = std::chrono::steady_clock::now();
    const adsum::Cosets found =
        adsum::SearchCosets(rows, columns, radius, std::atoi(argv[5]), std::strtoull(argv[6], nullptr, 10),
                            std::strtoull(argv[7], nullptr, 10));
    return ReportCosets(rows, columns, radius, found,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

int SweepCosets(char** argv) {
    // mkcovers sweep ROWS COLUMNS RADIUS COSETS STEPS SEED FIRST MAPS
    const int rows = std::atoi(argv[2]);
    const int columns = std::atoi(argv[3]);
    const int radius = std::atoi(argv[4]);
    const auto start = std::chrono::steady_clock::now();
    const adsum::Cosets found =
        adsum::SweepCosets(rows, columns, radius, std::atoi(argv[5]), std::strtoull(argv[6], nullptr, 10),
                           std::strtoull(argv[7], nullptr, 10), std::strtoull(argv[8], nullptr, 10),
                           std::strtoull(argv[9], nullptr, 10), true);
    return ReportCosets(rows, columns, radius, found,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

int SearchOrbits(char** argv) {
    // mkcovers orbits FULLS HALVES RADIUS ORBITS GENERATORS SEED STEPS STARTS:
    // from seeds SEED, SEED + 1, ... (STARTS of them), at most STEPS steps each.
    const Shape shape{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])};
    std::vector<Word> generators;
    if (shape.fulls < 0 || shape.halves < 0 || shape.fulls + shape.halves > correct::cover::MAX_COORDS ||
        !ParseGenerators(shape, argv[6], generators)) {
        std::fprintf(stderr, "mkcovers: the generators are words of %d digits, separated by commas\n",
                     shape.fulls + shape.halves);
        return 2;
    }
    const int orbits = std::atoi(argv[5]);
    const uint64_t seed = std::strtoull(argv[7], nullptr, 10);
    const uint64_t steps = std::strtoull(argv[8], nullptr, 10);
    const uint64_t starts = std::strtoull(argv[9], nullptr, 10);
    for (uint64_t k = 0; k < starts; ++k) {
        const uint64_t from = seed + k;
        const auto start = std::chrono::steady_clock::now();
        const adsum::OrbitRun run = adsum::SearchOrbits(shape, generators, orbits, from, steps);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (run.words.empty() && run.fewest == 0) {
            std::printf("no search: the shape, the group or the number of orbits is out of range\n");
            return 2;
        }
        if (run.words.empty()) {
            std::printf("seed %llu: none in %llu steps, at fewest %llu orbits left uncovered (%.1f s)\n",
                        static_cast<unsigned long long>(from), static_cast<unsigned long long>(run.steps),
                        static_cast<unsigned long long>(run.fewest), secs);
            std::fflush(stdout);
            continue;
        }
        const bool covers = correct::cover::IsCover(shape, run.words);
        std::printf("seed %llu: %zu words in %llu steps (%.1f s), %s\n", static_cast<unsigned long long>(from),
                    run.words.size(), static_cast<unsigned long long>(run.steps), secs,
                    covers ? "proven" : "NOT A COVER");
        return covers ? 0 : 1;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 10 && std::string(argv[1]) == "sweep") return SweepCosets(argv);
    if (argc == 10 && std::string(argv[1]) == "orbits") return SearchOrbits(argv);
    if (argc == 9 && std::string(argv[1]) == "glue") return Glue(argv);
    if (argc == 8 && std::string(argv[1]) == "cosets") return SearchCosets(argv);
    if (argc >= 8 && std::string(argv[1]) == "explore") {
        const Shape shape{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])};
        const int tries = argc > 8 ? std::atoi(argv[8]) : 100;
        const uint64_t effort = argc > 9 ? std::strtoull(argv[9], nullptr, 10) : 200'000'000;
        return Explore(shape, std::atoi(argv[5]), std::atoi(argv[6]), std::strtoull(argv[7], nullptr, 10), tries,
                       effort);
    }
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc != 2 || first == "explore" || first == "glue" || first == "cosets" || first == "sweep" ||
        first == "orbits") {
        // A subcommand with the wrong number of arguments is not a file name.
        std::fprintf(stderr,
                     "usage: mkcovers FILE | mkcovers explore F H R r s goal [tries [effort]]\n"
                     "       mkcovers glue LENGTH SIZE RADIUS PARTS SEED STEPS STARTS\n"
                     "       mkcovers cosets ROWS COLUMNS RADIUS COSETS SEED TRIES\n"
                     "       mkcovers sweep ROWS COLUMNS RADIUS COSETS STEPS SEED FIRST MAPS\n"
                     "       mkcovers orbits FULLS HALVES RADIUS ORBITS GENERATORS SEED STEPS STARTS\n");
        return 2;
    }
    std::vector<uint8_t> out;
    std::vector<correct::cover::KnownCode> known;
    bool ok = true;
    const auto add = [&](const Shape& shape, const std::vector<Word>& code) {
        const bool covers = correct::cover::IsCover(shape, code);
        std::printf("%d full, %d half, radius %d: %zu words, %s\n", shape.fulls, shape.halves, shape.radius,
                    code.size(), covers ? "proven" : "NOT A COVER");
        ok = ok && covers && !code.empty();
        out.push_back(static_cast<uint8_t>(shape.fulls));
        out.push_back(static_cast<uint8_t>(shape.halves));
        out.push_back(static_cast<uint8_t>(shape.radius));
        out.push_back(0);
        Put32(out, static_cast<uint32_t>(code.size()));
        for (const Word w : code) Put32(out, w);
        known.push_back({shape, code});
    };
    // The records of the recipes first, which the searches then start from.
    for (const Recipe& recipe : RECIPES)
        add(recipe.shape, correct::cover::MatrixCover(recipe.shape, recipe.r, recipe.s,
                                                      Columns(recipe.shape, recipe.r, recipe.s, recipe.extra),
                                                      recipe.effort, recipe.seed, recipe.floor));
    // The smaller shapes, the smallest spaces first, each searched as reduce
    // searches a pattern, with the codes kept so far at hand: a code is kept
    // where the search does better than the constructions.
    std::vector<std::pair<uint64_t, Shape>> shapes;
    for (int f = 0; f <= 12; ++f)
        for (int h = 0; f + h <= 12; ++h)
            for (int radius = 1; radius <= 3 && radius < f + h; ++radius) {
                const Shape shape{f, h, radius};
                if (correct::cover::SpaceSize(shape) <= SMALL_SPACE)
                    shapes.emplace_back(correct::cover::SpaceSize(shape) * 4 + static_cast<uint64_t>(radius), shape);
            }
    for (const Shape& shape : LARGER_SHAPES)
        shapes.emplace_back(correct::cover::SpaceSize(shape) * 4 + static_cast<uint64_t>(shape.radius), shape);
    std::sort(shapes.begin(), shapes.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.fulls > b.second.fulls;
    });
    for (const auto& [order, shape] : shapes) {
        const std::vector<Word> base = correct::cover::BuildCover(shape, 0, LIMIT, known);
        if (base.size() <= correct::cover::SphereBound(shape)) continue;
        const uint64_t effort = correct::cover::SpaceSize(shape) <= SMALL_SPACE
                                    ? std::min(correct::cover::DefaultEffort(shape), SMALL_EFFORT)
                                    : correct::cover::DefaultEffort(shape);
        std::vector<Word> found = correct::cover::BuildCover(shape, effort, LIMIT, known);
        if (!found.empty() && found.size() < base.size()) add(shape, found);
    }
    // The operator's R-systems, where the constructions with the codes so
    // far give more rows: the pattern searched as reduce searches it.
    for (const RSystem& system : R_SYSTEMS) {
        const Shape shape{system.fulls, system.halves, 13 - system.guarantee};
        const std::vector<Word> base = correct::cover::BuildCover(shape, 0, LIMIT, known);
        if (base.size() <= static_cast<size_t>(system.rows)) continue;
        std::vector<Word> found = correct::cover::BuildCover(shape, correct::cover::DefaultEffort(shape), LIMIT, known);
        if (found.size() > static_cast<size_t>(system.rows))
            found =
                correct::cover::BuildCover(shape, R_SYSTEM_EFFORT * correct::cover::DefaultEffort(shape), LIMIT, known);
        if (!found.empty() && found.size() < base.size()) add(shape, found);
    }
    // The patterns where the codes so far lead reduce's search to more rows
    // than it gave before they were there: the better of the search without
    // them and a search ten times as long with them.
    for (const Held& held : HELD) {
        const Shape shape{held.fulls, held.halves, 13 - held.guarantee};
        size_t before = 0;
        for (const SweepEntry& e : SWEEP)
            if (e.fulls == held.fulls && e.halves == held.halves && e.guarantee == held.guarantee)
                before = static_cast<size_t>(e.before);
        const uint64_t effort = correct::cover::DefaultEffort(shape);
        const std::vector<Word> now = correct::cover::BuildCover(shape, effort, LIMIT, known);
        if (now.empty() || before == 0 || now.size() <= before) continue;
        std::vector<Word> found = correct::cover::BuildCover(shape, effort, LIMIT);
        const std::vector<Word> longer = correct::cover::BuildCover(shape, R_SYSTEM_EFFORT * effort, LIMIT, known);
        if (found.empty() || (!longer.empty() && longer.size() < found.size())) found = longer;
        if (!found.empty() && found.size() < now.size()) add(shape, found);
    }
    // Last, the codes found offline, after every search above, so that those
    // run as they did before them.
    AddGluedCodes(add);
    AddStoredCodes(add);
    AddSweptCodes(add);
    AddOrbitCodes(add);
    if (!ok) {
        std::fprintf(stderr, "mkcovers: a code does not cover its space; nothing written\n");
        return 1;
    }
    const std::filesystem::path path = argv[1];
    return manifest::WriteFile(path.parent_path(), path.filename().string(), out, "mkcovers data/covers") ? 0 : 1;
}
