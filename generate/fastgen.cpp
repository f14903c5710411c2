// The generator made fast without changing a single result. A row's
// candidates are judged level by level (a level: the candidates between two
// widenings, which share their count limits):
//   - a level in which no candidate can pass (the counts cannot be reached
//     with the signs the odds allow and the cells already held, or every row
//     that meets the counts, and passes the acceptance tests, is already taken)
//     is passed over by jumping the random state ahead; a run of n steps of
//     the recurrence is itself one step s -> a*s + c;
//   - otherwise the candidates are scanned sixteen at a time across vector
//     lanes, each lane's states taken straight from the block's start state,
//     and a block is dropped as soon as none of its lanes can still meet the
//     counts; a taken row is found in a bitmap of the rows accepted so far,
//     and a row the acceptance tests refuse in a bitmap of its verdicts on every
//     row, made once. The scan is one source (scankernel.inc) built for
//     AVX-512, AVX2, SSE2, NEON and WebAssembly's SIMD128, and a plain loop;
//     the configuration's kernel picks one;
//   - in a long run, a long row's levels are cut into shares that this
//     thread and a helper scan at the same time; the earliest find wins;
//   - the row's accepted candidate found, the candidates up to it at which
//     the keyboard is looked at (or abortAt falls) are visited in order, and
//     ESC at one of them ends the run there;
//   - the accepted (or interrupted) candidate is then drawn once more with
//     DrawSign into RowTable.
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define RADLOT_X86 1
#elif defined(__aarch64__)
#include <arm_neon.h>
#define RADLOT_ARM64 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define RADLOT_WASM128 1
#endif

#include "generate/gencommon.h"
#include "generate/helper.h"
#include "generate/run.h"

namespace generate {

namespace {

constexpr uint32_t MUL = 22695477u;
constexpr uint32_t ADD = 1u;
constexpr int LANES = 16;
constexpr uint32_t ROW_CODES = 1594323;  // 3^13 complete rows
// A viability test costs about as much as a cell and, when it does not end
// the block, a mispredicted branch: test only where all lanes of a block have
// most likely failed.
constexpr double DEAD_SHARE = 0.97;

struct Lcg {
    uint32_t a;
    uint32_t c;
};

// The recurrence applied n times.
Lcg LcgJump(uint64_t n) {
    Lcg result{1u, 0u};
    Lcg step{MUL, ADD};
    while (n != 0) {
        if ((n & 1u) != 0) result = {result.a * step.a, result.c * step.a + step.c};
        step = {step.a * step.a, step.c * step.a + step.c};
        n >>= 1;
    }
    return result;
}

inline uint32_t Apply(const Lcg& f, uint32_t s) { return f.a * s + f.c; }

// x % 1000 below u, for a 15-bit x, without a division: the low 25 bits of
// x * 33555 lie in [r * 33555, r * 33555 + 18176] for r = x % 1000, so they
// are below u * 33555 exactly when r is below u.
constexpr uint32_t MOD_MAGIC = 33555;
constexpr uint32_t MOD_BITS = (1u << 25) - 1;
constexpr bool ModMagicHolds() {
    for (uint32_t x = 0; x < 32768; ++x)
        if (((x * MOD_MAGIC) & MOD_BITS) / MOD_MAGIC != x % 1000) return false;
    return true;
}
static_assert(ModMagicHolds());

// The same test with the 25 bits moved to the top of the word, so that no
// mask is needed: x % 1000 < u exactly when (x * FRAC_MUL) mod 2^32 lies
// below FractionLimit(u). u = 1000 (always true) does not fit in 25 bits and
// gets the top value, which no fraction reaches (their low 7 bits are zero).
constexpr uint32_t FRAC_MUL = MOD_MAGIC << 7;
constexpr uint32_t FractionLimit(int32_t u) {
    const uint32_t scaled = static_cast<uint32_t>(u) * MOD_MAGIC;
    return scaled > MOD_BITS ? 0xFFFFFFFFu : scaled << 7;
}
constexpr bool FractionLimitHolds() {
    for (int32_t u : {0, 1, 500, 999, 1000})
        for (uint32_t x = 0; x < 32768; ++x)
            if (((x * FRAC_MUL) < FractionLimit(u)) != (static_cast<int32_t>(x % 1000) < u)) return false;
    return true;
}
static_assert(FractionLimitHolds());

// The rows accepted so far in this run, as base-3 numbers: a bitmap for the
// duplicate test and a list for counting them.
struct UsedRows {
    std::vector<uint64_t> bits = std::vector<uint64_t>(ROW_CODES / 64 + 1, 0);
    uint32_t codes[rows::MAX_ROWS];
    uint8_t digits[rows::MAX_ROWS][rows::MATCH_COUNT];
    uint8_t counts[rows::MAX_ROWS][3];
    int count = 0;
};
UsedRows* Used = nullptr;

inline bool IsUsed(uint32_t code) { return ((Used->bits[code >> 6] >> (code & 63)) & 1u) != 0; }

// The rows the run's acceptance tests let through, or null when it has none;
// set from the run at its start.
const RowSet* Accepted = nullptr;

// A row that meets the counts is taken unless it is taken already or an
// acceptance test refuses it: the plain form's last tests.
inline bool IsRefused(uint32_t code) { return IsUsed(code) || (Accepted != nullptr && !Accepted->Within(code)); }

void ResetUsed() {
    if (Used == nullptr) Used = new UsedRows;
    for (int i = 0; i < Used->count; ++i) Used->bits[Used->codes[i] >> 6] = 0;
    Used->count = 0;
}

void AddUsed(const rows::RowSystem& sys, int row) {
    uint32_t code = 0;
    uint32_t p = 1;
    for (int m = 0; m < rows::MATCH_COUNT; ++m, p *= 3) code += static_cast<uint32_t>(sys.Cell(row, m)) * p;
    if (IsUsed(code)) return;
    Used->bits[code >> 6] |= uint64_t{1} << (code & 63);
    const int u = Used->count++;
    Used->codes[u] = code;
    Used->counts[u][0] = Used->counts[u][1] = Used->counts[u][2] = 0;
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        const auto d = static_cast<uint8_t>(sys.Cell(row, m));
        Used->digits[u][m] = d;
        ++Used->counts[u][d];
    }
}

// One row's fixed facts: the cells to draw and what each can become.
struct RowSetup {
    int n = 0;  // cells drawn per candidate
    int freeMatch[rows::MATCH_COUNT];
    int32_t u1[rows::MATCH_COUNT];        // per drawn cell: x % 1000 below u1 gives "1"
    int32_t u2[rows::MATCH_COUNT];        // below u2 (and not below u1) gives "X", else "2"
    int32_t t1Biased[rows::MATCH_COUNT];  // the same limits as fractions (FractionLimit) less 2^31
    int32_t t2Biased[rows::MATCH_COUNT];
    uint32_t pow3[rows::MATCH_COUNT];
    uint32_t fixedCode = 0;
    uint32_t freeBase = 0;  // the drawn cells' part of the code when all are "2"
    int fixed[3] = {0, 0, 0};
    bool possible[rows::MATCH_COUNT][3];
    bool restricted = false;  // some match cannot take every sign
    int16_t targets[3] = {};  // the system's, for the run
    int16_t tolerances[3] = {};
    int64_t tries = 0;
    int64_t ways[rows::MATCH_COUNT + 1][rows::MATCH_COUNT + 1];  // drawn rows by (1s, Xs)
    Lcg cand{1u, 0u};                                            // one candidate
    Lcg block{1u, 0u};                                           // LANES candidates
    // State of drawn cell i in lane l: mulA[i][l] * blockStart + addC[i][l].
    alignas(64) uint32_t mulA[rows::MATCH_COUNT][LANES];
    alignas(64) uint32_t addC[rows::MATCH_COUNT][LANES];
};

// Count limits of one level, on the drawn cells only, and the viability
// tests after each cell: a = 1s so far, b = 1s and Xs so far.
struct LevelWindow {
    int flo[3];
    int fhi[3];
    // Where to test, by the lanes judged together: 1, 4, 8 or 16 (CheckSet).
    bool check[4][rows::MATCH_COUNT];
    int32_t aLo[rows::MATCH_COUNT], aHi[rows::MATCH_COUNT], dLo[rows::MATCH_COUNT], dHi[rows::MATCH_COUNT],
        bLo[rows::MATCH_COUNT], bHi[rows::MATCH_COUNT];
};

int32_t Threshold1[rows::MATCH_COUNT];
int32_t Threshold2[rows::MATCH_COUNT];

void ComputeThresholds(const rows::RowSystem& sys) {
    for (int m = 0; m < rows::MATCH_COUNT; ++m) {
        // DrawSign's signed 16-bit tests against x in 0 .. 999, as plain limits.
        int32_t t1 = sys.MatchOdds[m][rows::SIGN_1];
        int32_t t2 = static_cast<int16_t>(1000 - sys.MatchOdds[m][rows::SIGN_2]);
        t1 = t1 < 0 ? 0 : (t1 > 1000 ? 1000 : t1);
        t2 = t2 < 0 ? 0 : (t2 > 1000 ? 1000 : t2);
        Threshold1[m] = t1;
        Threshold2[m] = t2 < t1 ? t1 : t2;
    }
}

void BuildLaneTables(RowSetup& s) {
    s.cand = LcgJump(static_cast<uint64_t>(s.n));
    s.block = LcgJump(static_cast<uint64_t>(s.n) * LANES);
    for (int i = 0; i < s.n; ++i)
        for (int l = 0; l < LANES; ++l) {
            const Lcg j = LcgJump(static_cast<uint64_t>(l) * static_cast<uint64_t>(s.n) + static_cast<uint64_t>(i) + 1);
            s.mulA[i][l] = j.a;
            s.addC[i][l] = j.c;
        }
}

void SetupRow(const rows::RowSystem& sys, RowSetup& s, int row, int16_t mode, int& tablesForN) {
    for (int k = 0; k < 3; ++k) {
        s.targets[k] = sys.SignTargets[k].halves;
        s.tolerances[k] = sys.SignTolerances[k];
    }
    s.tries = sys.TryCount;
    s.n = 0;
    s.fixed[0] = s.fixed[1] = s.fixed[2] = 0;
    s.fixedCode = 0;
    s.freeBase = 0;
    s.restricted = false;
    uint32_t p = 1;
    for (int m = 0; m < rows::MATCH_COUNT; ++m, p *= 3) {
        const rows::Sign cell = sys.Cell(row, m);
        if (mode == GEN_ALL_ROWS || cell == rows::SIGN_NONE) {
            const int i = s.n++;
            s.freeMatch[i] = m;
            s.u1[i] = Threshold1[m];
            s.u2[i] = Threshold2[m];
            s.t1Biased[i] = static_cast<int32_t>(FractionLimit(Threshold1[m]) ^ 0x80000000u);
            s.t2Biased[i] = static_cast<int32_t>(FractionLimit(Threshold2[m]) ^ 0x80000000u);
            s.pow3[i] = p;
            s.freeBase += 2 * p;
            s.possible[m][rows::SIGN_1] = Threshold1[m] > 0;
            s.possible[m][rows::SIGN_X] = Threshold2[m] > Threshold1[m];
            s.possible[m][rows::SIGN_2] = Threshold2[m] < 1000;
        } else {
            ++s.fixed[cell];
            s.fixedCode += static_cast<uint32_t>(cell) * p;
            for (int k = 0; k < 3; ++k) s.possible[m][k] = k == cell;
        }
        if (!(s.possible[m][0] && s.possible[m][1] && s.possible[m][2])) s.restricted = true;
    }
    std::memset(s.ways, 0, sizeof s.ways);
    s.ways[0][0] = 1;
    for (int i = 0; i < s.n; ++i) {
        const bool* can = s.possible[s.freeMatch[i]];
        for (int a = i; a >= 0; --a)
            for (int x = i - a; x >= 0; --x) {
                const int64_t w = s.ways[a][x];
                if (w == 0) continue;
                s.ways[a][x] = can[rows::SIGN_2] ? w : 0;
                if (can[rows::SIGN_1]) s.ways[a + 1][x] += w;
                if (can[rows::SIGN_X]) s.ways[a][x + 1] += w;
            }
    }
    if (tablesForN != s.n) {
        BuildLaneTables(s);
        tablesForN = s.n;
    }
}

// The counts c with target - 2t <= 2c <= target + 2t, as lo .. hi (lo > hi: none).
void CountLimits(int16_t target, int tolerance, int& lo, int& hi) {
    lo = rows::MATCH_COUNT + 1;
    hi = -1;
    for (int c = 0; c <= rows::MATCH_COUNT; ++c)
        if (2 * c >= target - 2 * tolerance && 2 * c <= target + 2 * tolerance) {
            if (lo > c) lo = c;
            hi = c;
        }
}

constexpr int CheckSet(int lanes) { return lanes >= 16 ? 3 : lanes >= 8 ? 2 : lanes >= 4 ? 1 : 0; }

// Fills the level's limits; false when no candidate of the level can be
// accepted by the counts and the duplicate test.
bool SetupLevel(const RowSetup& s, const int tol[3], LevelWindow& w) {
    int lo[3];
    int hi[3];
    for (int k = 0; k < 3; ++k) {
        CountLimits(s.targets[k], tol[k], lo[k], hi[k]);
        if (lo[k] > hi[k]) return false;
        w.flo[k] = lo[k] - s.fixed[k];
        w.fhi[k] = hi[k] - s.fixed[k];
    }
    // The rows a candidate of the level can be. Where every cell is drawn
    // and can take every sign, only those the acceptance tests let through.
    const bool acceptedCounted = Accepted != nullptr && s.n == rows::MATCH_COUNT && !s.restricted;
    int64_t rows = 0;
    for (int a = 0; a <= s.n; ++a)
        for (int x = 0; a + x <= s.n; ++x) {
            const int two = s.n - a - x;
            if (a >= w.flo[0] && a <= w.fhi[0] && x >= w.flo[1] && x <= w.fhi[1] && two >= w.flo[2] && two <= w.fhi[2])
                rows += acceptedCounted ? Accepted->byCounts[a][x] : s.ways[a][x];
        }
    if (rows == 0) return false;
    if (rows <= Used->count) {
        // Maybe every row that meets the counts (and passes the filter) is
        // taken already.
        int64_t taken = 0;
        for (int u = 0; u < Used->count; ++u) {
            const uint8_t* c = Used->counts[u];
            if (c[0] < lo[0] || c[0] > hi[0] || c[1] < lo[1] || c[1] > hi[1] || c[2] < lo[2] || c[2] > hi[2]) continue;
            bool fits = !acceptedCounted || Accepted->Within(Used->codes[u]);
            if (s.restricted)
                for (int m = 0; m < rows::MATCH_COUNT && fits; ++m) fits = s.possible[m][Used->digits[u][m]];
            if (fits) ++taken;
        }
        if (taken == rows) return false;
    }
    // Where a viability test pays: where all lanes of a block are likely to
    // have failed by then. The chance that one lane is still alive comes from
    // the cells' odds, counted over (1s, 1s and Xs) so far.
    double mass[rows::MATCH_COUNT + 1][rows::MATCH_COUNT + 1] = {};
    mass[0][0] = 1.0;
    for (int i = 0; i < s.n; ++i) {
        const int c = i + 1;
        const int rest = s.n - c;
        w.aLo[i] = w.flo[0] - rest;
        w.aHi[i] = w.fhi[0];
        w.dLo[i] = w.flo[1] - rest;
        w.dHi[i] = w.fhi[1];
        w.bLo[i] = c - w.fhi[2];
        w.bHi[i] = s.n - w.flo[2];
        const double p1 = s.u1[i] / 1000.0;
        const double pX = (s.u2[i] - s.u1[i]) / 1000.0;
        const double p2 = 1.0 - s.u2[i] / 1000.0;
        double alive = 0;
        for (int a = c; a >= 0; --a)
            for (int b = c; b >= a; --b) {
                double m = (b < c ? mass[a][b] * p2 : 0.0) + (b > a ? mass[a][b - 1] * pX : 0.0) +
                           (a > 0 && b > 0 ? mass[a - 1][b - 1] * p1 : 0.0);
                const int d = b - a;
                if (a < w.aLo[i] || a > w.aHi[i] || d < w.dLo[i] || d > w.dHi[i] || b < w.bLo[i] || b > w.bHi[i]) m = 0;
                mass[a][b] = m;
                alive += m;
            }
        const bool telling =
            w.aLo[i] > 0 || w.aHi[i] < c || w.dLo[i] > 0 || w.dHi[i] < c || w.bLo[i] > 0 || w.bHi[i] < c;
        const double dead = 1.0 - (alive > 1.0 ? 1.0 : alive);
        for (int set = 0; set < 4; ++set) {
            const double allDead = std::pow(dead, set == 0 ? 1 : 2 << set);
            w.check[set][i] = i == s.n - 1 || (telling && allDead >= DEAD_SHARE);
        }
    }
    return true;
}

// The first of len candidates from state st that meets the counts and is no
// duplicate; len when there is none. One candidate at a time.
int64_t ScanPortable(const RowSetup& s, const LevelWindow& w, uint32_t st, int64_t len) {
    for (int64_t k = 0; k < len; ++k, st = Apply(s.cand, st)) {
        uint32_t x = st;
        int a = 0;
        int b = 0;
        bool alive = true;
        for (int i = 0; i < s.n && alive; ++i) {
            x = x * MUL + ADD;
            const int32_t r = static_cast<int32_t>(((x >> 16) & 0x7FFF) % 1000);
            a += r < s.u1[i] ? 1 : 0;
            b += r < s.u2[i] ? 1 : 0;
            if (w.check[CheckSet(1)][i])
                alive = a >= w.aLo[i] && a <= w.aHi[i] && b - a >= w.dLo[i] && b - a <= w.dHi[i] && b >= w.bLo[i] &&
                        b <= w.bHi[i];
        }
        if (!alive) continue;
        uint32_t code = s.fixedCode + s.freeBase;
        x = st;
        for (int i = 0; i < s.n; ++i) {
            x = x * MUL + ADD;
            const int32_t r = static_cast<int32_t>(((x >> 16) & 0x7FFF) % 1000);
            if (r < s.u1[i]) code -= s.pow3[i];
            if (r < s.u2[i]) code -= s.pow3[i];
        }
        if (!IsRefused(code)) return k;
    }
    return len;
}

// ---- the vector scan, once per instruction set ----

// Lane l of a block holds candidate l.
alignas(64) constexpr int32_t LANE_INDEX[LANES] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

#ifdef RADLOT_X86
// Every x86-64 processor has SSE2: the plain build is the SSE2 kernel (its
// 32-bit multiplies are built from pmuludq).
namespace sse2 {
#define RADLOT_KERNEL_TARGET
constexpr int WIDTH = 4;
constexpr int GROUP = 1;
typedef uint32_t Lanes __attribute__((vector_size(WIDTH * 4)));
typedef int32_t SignedLanes __attribute__((vector_size(WIDTH * 4)));
RADLOT_KERNEL_TARGET inline bool AnyLane(const SignedLanes& v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(reinterpret_cast<__m128i>(v), _mm_setzero_si128())) != 0xFFFF;
}
// Without a 32-bit multiply, v % 1000 from 16-bit ones: v / 1000 is
// (v * 33555) >> 25 for every 15-bit v (see MOD_MAGIC).
constexpr bool REMAINDER = true;
RADLOT_KERNEL_TARGET inline SignedLanes Measure(const Lanes& v) {
    const auto x = reinterpret_cast<__m128i>(v);
    const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi32(static_cast<int>(MOD_MAGIC))), 9);
    return reinterpret_cast<SignedLanes>(_mm_sub_epi32(x, _mm_mullo_epi16(q, _mm_set1_epi32(1000))));
}
#include "generate/scankernel.inc"
#undef RADLOT_KERNEL_TARGET
}  // namespace sse2

namespace avx2 {
#define RADLOT_KERNEL_TARGET __attribute__((target("avx2")))
constexpr int WIDTH = 8;
constexpr int GROUP = 1;
typedef uint32_t Lanes __attribute__((vector_size(WIDTH * 4)));
typedef int32_t SignedLanes __attribute__((vector_size(WIDTH * 4)));
RADLOT_KERNEL_TARGET inline bool AnyLane(const SignedLanes& v) {
    const auto m = reinterpret_cast<__m256i>(v);
    return _mm256_testz_si256(m, m) == 0;
}
constexpr bool REMAINDER = false;
RADLOT_KERNEL_TARGET inline SignedLanes Measure(const Lanes& v) {
    return reinterpret_cast<SignedLanes>(v * FRAC_MUL + 0x80000000u);
}
#include "generate/scankernel.inc"
#undef RADLOT_KERNEL_TARGET
}  // namespace avx2

namespace avx512 {
#define RADLOT_KERNEL_TARGET __attribute__((target("avx512f")))
constexpr int WIDTH = 16;
constexpr int GROUP = 1;
typedef uint32_t Lanes __attribute__((vector_size(WIDTH * 4)));
typedef int32_t SignedLanes __attribute__((vector_size(WIDTH * 4)));
RADLOT_KERNEL_TARGET inline bool AnyLane(const SignedLanes& v) {
    const auto m = reinterpret_cast<__m512i>(v);
    return _mm512_test_epi32_mask(m, m) != 0;
}
constexpr bool REMAINDER = false;
RADLOT_KERNEL_TARGET inline SignedLanes Measure(const Lanes& v) {
    return reinterpret_cast<SignedLanes>(v * FRAC_MUL + 0x80000000u);
}
#include "generate/scankernel.inc"
#undef RADLOT_KERNEL_TARGET
}  // namespace avx512
#endif

#ifdef RADLOT_ARM64
// NEON is part of every 64-bit ARM processor: the plain build is the kernel.
namespace neon {
#define RADLOT_KERNEL_TARGET
constexpr int WIDTH = 4;
constexpr int GROUP = 2;
typedef uint32_t Lanes __attribute__((vector_size(WIDTH * 4)));
typedef int32_t SignedLanes __attribute__((vector_size(WIDTH * 4)));
RADLOT_KERNEL_TARGET inline bool AnyLane(const SignedLanes& v) {
    return vmaxvq_u32(reinterpret_cast<uint32x4_t>(v)) != 0;
}
constexpr bool REMAINDER = false;
RADLOT_KERNEL_TARGET inline SignedLanes Measure(const Lanes& v) {
    return reinterpret_cast<SignedLanes>(v * FRAC_MUL + 0x80000000u);
}
#include "generate/scankernel.inc"
#undef RADLOT_KERNEL_TARGET
}  // namespace neon
#endif

#ifdef RADLOT_WASM128
// WebAssembly's 128-bit SIMD (the browser edition): four lanes with a 32-bit
// multiply, and the block's four registers judged together, which keeps the
// browser's code busy enough (twice as fast as one at a time). The scan
// stays a function of its own, never inlined: a browser compiles a hot loop
// well only in a function that is called often.
namespace simd128 {
#define RADLOT_KERNEL_TARGET __attribute__((noinline))
constexpr int WIDTH = 4;
constexpr int GROUP = 4;
typedef uint32_t Lanes __attribute__((vector_size(WIDTH * 4)));
typedef int32_t SignedLanes __attribute__((vector_size(WIDTH * 4)));
inline bool AnyLane(const SignedLanes& v) { return wasm_v128_any_true(reinterpret_cast<v128_t>(v)); }
constexpr bool REMAINDER = false;
inline SignedLanes Measure(const Lanes& v) { return reinterpret_cast<SignedLanes>(v * FRAC_MUL + 0x80000000u); }
#include "generate/scankernel.inc"
#undef RADLOT_KERNEL_TARGET
}  // namespace simd128
#endif

using ScanKernel = int64_t (*)(const RowSetup&, const LevelWindow&, uint32_t, int64_t);

ScanKernel KernelFor(int16_t simd) {
    switch (simd) {
#ifdef RADLOT_X86
        case GEN_SIMD_AVX512: return avx512::ScanVector;
        case GEN_SIMD_AVX2: return avx2::ScanVector;
        case GEN_SIMD_SSE2: return sse2::ScanVector;
#endif
#ifdef RADLOT_ARM64
        case GEN_SIMD_NEON: return neon::ScanVector;
#endif
#ifdef RADLOT_WASM128
        case GEN_SIMD_SIMD128: return simd128::ScanVector;
#endif
        default: return ScanPortable;
    }
}

// ---- the helper thread ----

HelperThread& Helper() {
    static HelperThread* Helper = new HelperThread;  // lives as long as the process
    return *Helper;
}

int64_t Scan(const RowSetup& s, const LevelWindow& w, uint32_t st, int64_t len, ScanKernel kernel) {
    if (s.n == 0) return IsRefused(s.fixedCode) ? len : 0;  // every candidate the same, within the counts
    return kernel(s, w, st, len);
}

bool HasCellsOutOfRange(const rows::RowSystem& sys, int rows) {
    for (size_t i = 0; i < static_cast<size_t>(rows) * rows::MATCH_COUNT; ++i)
        if (sys.RowTable[i] < rows::SIGN_NONE || sys.RowTable[i] > rows::SIGN_2) return true;
    return false;
}

// Distance from the draw counter to the next candidate at which ESC may be
// seen, within 1 .. limit; 0 when there is none so near.
int64_t NextStop(const GeneratorRun& run, int32_t draws, int64_t limit) {
    int64_t best = 0;
    if (run.takeKey != nullptr) {
        const int64_t d = GEN_POLL_INTERVAL - static_cast<int64_t>(static_cast<uint32_t>(draws) % GEN_POLL_INTERVAL);
        if (d <= limit) best = d;
    }
    if (run.abortAt != 0) {
        const int64_t d = static_cast<uint32_t>(run.abortAt) - static_cast<uint32_t>(draws);
        if (d >= 1 && d <= limit && (best == 0 || d < best)) best = d;
    }
    return best;
}

// Reads every key waiting now, up to ESC. The plain form reads one key a
// candidate and drops all but ESC; a poll here stands for all the candidates
// since the last one, so it takes all the keys they would have taken.
bool EscapeWaiting(const GeneratorRun& run) {
    for (TakenKey key = run.takeKey(run.context); key != TakenKey::NONE; key = run.takeKey(run.context))
        if (key == TakenKey::ESCAPE) return true;
    return false;
}

// ESC at the candidate whose draw counter is `draws`?
bool EscapeAt(const GeneratorRun& run, int32_t draws) {
    bool esc = run.abortAt != 0 && draws == run.abortAt;
    if (run.takeKey != nullptr && static_cast<uint32_t>(draws) % GEN_POLL_INTERVAL == 0 && EscapeWaiting(run))
        esc = true;
    return esc;
}

// Draws the candidate that starts at state st into the row; the random state
// is then where the reference leaves it.
void TakeCandidate(rows::RowSystem& sys, RandomSequence& random, const RowSetup& s, int row, uint32_t st) {
    random.randomState = st;
    for (int i = 0; i < s.n; ++i)
        DrawSign(sys, random, static_cast<int16_t>(row), static_cast<int16_t>(s.freeMatch[i]));
}

}  // namespace

namespace {

// Candidate k of a row (counted from 1) is judged at level k / TryCount.
int64_t LevelFirst(int64_t level, int64_t tries) { return level == 0 ? 1 : level * tries; }
int64_t LevelLast(int64_t level, int64_t tries) { return (level + 1) * tries - 1; }

bool AtLimit(const RowSetup& s, int64_t level, int tol[3]) {
    // The working tolerances are 16-bit, as in the plain form.
    for (int k = 0; k < 3; ++k) tol[k] = static_cast<int16_t>(s.tolerances[k] + level);
    return tol[0] >= 9 || tol[1] >= 9 || tol[2] >= 9;
}

uint32_t StateAt(const RowSetup& s, uint32_t rowStart, int64_t candidate) {
    return Apply(LcgJump(static_cast<uint64_t>(candidate - 1) * static_cast<uint64_t>(s.n)), rowStart);
}

// The candidate the row accepts, counted from 1, when no ESC comes first:
// the first that meets the counts and is new, else the first of the level
// whose tolerances reach the limit. Level by level, on this thread.
// `scanned`: the candidates it had to scan.
int64_t FindInRow(const RowSetup& s, uint32_t rowStart, ScanKernel kernel, int64_t& scanned) {
    static LevelWindow Window;
    scanned = 0;
    const int64_t tries = s.tries;
    for (int64_t level = 0;; ++level) {
        const int64_t first = LevelFirst(level, tries);
        const int64_t last = LevelLast(level, tries);
        if (first > last) continue;
        int tol[3];
        if (AtLimit(s, level, tol)) return first;
        if (!SetupLevel(s, tol, Window)) continue;
        const int64_t found = Scan(s, Window, StateAt(s, rowStart, first), last - first + 1, kernel);
        scanned += found <= last - first ? found + 1 : last - first + 1;
        if (found <= last - first) return first + found;
    }
}

// The same over both threads: the row's levels are cut into shares, taken in
// order by whichever thread is free (see SpreadScan).
constexpr int MAX_SPREAD_LEVELS = 16;
constexpr int MAX_SHARES = 1024;

struct RowShare {
    const LevelWindow* window;
    int64_t first;  // candidate of the row
    int64_t len;
};

struct SpreadRow {
    const RowSetup* setup;
    ScanKernel kernel;
    uint32_t rowStart;
    RowShare shares[MAX_SHARES];
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<int64_t> found{0};
};

void ScanRowShares(void* p) {
    auto& job = *static_cast<SpreadRow*>(p);
    const RowSetup& s = *job.setup;
    for (;;) {
        const int i = job.next.fetch_add(1);
        if (i >= job.count) return;
        const RowShare& share = job.shares[i];
        if (share.first > job.found.load()) return;
        const int64_t hit = job.kernel(s, *share.window, StateAt(s, job.rowStart, share.first), share.len);
        if (hit < share.len) {
            int64_t best = job.found.load();
            while (share.first + hit < best && !job.found.compare_exchange_weak(best, share.first + hit)) {}
        }
    }
}

// -1 when the row does not suit spreading (FindInRow then does it).
int64_t FindInRowSpread(GeneratorConfig& config, const RowSetup& s, uint32_t rowStart, ScanKernel kernel,
                        int64_t& scanned) {
    static LevelWindow Windows[MAX_SPREAD_LEVELS];
    static SpreadRow Job;
    if (s.n == 0) return -1;
    const int64_t tries = s.tries;
    const int64_t share = config.share < LANES ? LANES : (config.share / LANES) * LANES;
    Job.setup = &s;
    Job.kernel = kernel;
    Job.rowStart = rowStart;
    Job.count = 0;
    int64_t limit = -1;
    for (int64_t level = 0; limit < 0; ++level) {
        const int64_t first = LevelFirst(level, tries);
        const int64_t last = LevelLast(level, tries);
        if (first > last) continue;
        int tol[3];
        if (AtLimit(s, level, tol)) {
            limit = first;
            break;
        }
        if (level >= MAX_SPREAD_LEVELS) return -1;
        if (!SetupLevel(s, tol, Windows[level])) continue;
        for (int64_t at = first; at <= last; at += share) {
            if (Job.count == MAX_SHARES) return -1;
            Job.shares[Job.count++] = {&Windows[level], at, last - at + 1 < share ? last - at + 1 : share};
        }
    }
    scanned = 0;
    if (Job.count == 0) return limit;
    Job.next = 0;
    Job.found = limit;
    ++config.spreadScans;
    Helper().RunBoth(ScanRowShares, &Job);
    const int64_t found = Job.found.load();
    for (int i = 0; i < Job.count && Job.shares[i].first <= found; ++i) scanned += Job.shares[i].len;
    return found;
}

}  // namespace

void RunGenerator(rows::RowSystem& sys, GeneratorConfig& config, GeneratorRun& run) {
    const int rows = RowsToGenerate(sys);
    if (sys.TryCount < 1 || (run.mode == GEN_UNDRAWN && HasCellsOutOfRange(sys, rows))) {
        // Cells no sign can match are left to the plain form.
        RunGeneratorReference(sys, config, run);
        return;
    }
    ResetUsed();
    Accepted = run.acceptance != nullptr && !run.acceptance->Empty() ? &run.acceptance->Rows() : nullptr;
    ComputeThresholds(sys);
    static RowSetup Setup;
    int tablesForN = -1;
    int32_t draws = 0;
    int64_t total = 0;  // candidates so far; the draw counter may wrap
    const ScanKernel kernel =
        KernelFor(SimdSupported(config.kernel) ? config.kernel : SimdChoice(SimdName(config.kernel)));
    const bool threads = config.threads >= 2;
    // Spread a row when the last one had much to scan: rows that end soon,
    // or whose levels are passed over, do not pay for the second thread.
    bool longRow = false;
    run.aborted = false;
    for (int r = 0; r < rows && !run.aborted; ++r) {
        SetupRow(sys, Setup, r, run.mode, tablesForN);
        const uint32_t rowStart = config.random.randomState;
        // The candidate the row accepts, found without a look at the keyboard
        // (a row ends within 9 x TryCount candidates, a few milliseconds) ...
        int64_t take = -1;
        int64_t scanned = 0;
        if (threads && longRow && total >= config.longRun)
            take = FindInRowSpread(config, Setup, rowStart, kernel, scanned);
        if (take < 0) take = FindInRow(Setup, rowStart, kernel, scanned);
        longRow = scanned >= 8 * static_cast<int64_t>(config.share);
        // ... then the candidates up to it where ESC may be seen, in order:
        // ESC at one of them ends the run there.
        for (int64_t at = 0;;) {
            const int64_t d = NextStop(run, DrawCounterAfter(draws, at), take - at);
            if (d == 0) break;
            at += d;
            if (EscapeAt(run, DrawCounterAfter(draws, at))) {
                take = at;
                run.aborted = true;
                break;
            }
        }
        draws = DrawCounterAfter(draws, take);
        total += take;
        TakeCandidate(sys, config.random, Setup, r, StateAt(Setup, rowStart, take));
        if (run.aborted) break;
        AddUsed(sys, r);
        if (run.accepted != nullptr) run.accepted(run.context, static_cast<int16_t>(r), draws);
        // Rows that take fewer candidates than the poll interval still look
        // at the keyboard: ESC now counts as seen at the next candidate, where
        // the plain form would look next.
        if (run.takeKey != nullptr && r + 1 < rows && EscapeWaiting(run)) run.abortAt = DrawCounterAfter(draws, 1);
    }
    run.draws = draws;
    if (threads) Helper().Park();
}

bool GeneratorHelperAsleep() { return Helper().Asleep(); }

}  // namespace generate
