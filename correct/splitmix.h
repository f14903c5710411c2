// splitmix64: a small generator that draws the same numbers on every
// platform, for the searches of the library and of the offline tools. The
// shipped data was found with these draws: the two ways of drawing below a
// bound are kept apart by name, and a search keeps the one it was made with.
#pragma once

#include <cstdint>

namespace correct {

struct SplitMix64 {
    uint64_t state = 0;

    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n) for n below 2^32: the high half of a draw scaled by n
    // (the library's searches and the additive sums of mkcovers).
    uint32_t BelowByProduct(uint64_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
    // A draw modulo n, and 0 for n = 0 (mkcovers' extra words and mkmatrix).
    uint32_t BelowByRemainder(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }
};

}  // namespace correct
