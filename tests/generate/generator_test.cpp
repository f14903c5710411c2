#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "generate/generator.h"
#include "generate/helper.h"
#include "generate/valuefilter.h"
#include "rows/grid.h"
#include "rows/rowsystem.h"
#include "tests/harness.h"
#include "ui/session.h"

namespace {

struct Outcome {
    std::vector<rows::Sign> cells;
    int32_t draws = 0;
    bool aborted = false;
    uint32_t state = 0;
};

// One run from the given rows and seed with either generator.
// With `keyboard`, the run also looks for ESC among the scripted keys.
Outcome RunOnce(rows::RowSystem& sys, generate::GeneratorConfig& generator,
                void (*runner)(rows::RowSystem&, generate::GeneratorConfig&, generate::GeneratorRun&),
                const std::vector<rows::Sign>& rows, int16_t mode, uint32_t seed, int32_t abortAt,
                bool keyboard = false, const generate::Acceptance* acceptance = nullptr) {
    std::memcpy(sys.RowTable.data(), rows.data(), rows.size() * sizeof(rows::Sign));
    generator.random.randomState = seed;
    generate::GeneratorRun run;
    run.mode = mode;
    run.abortAt = abortAt;
    run.acceptance = acceptance;
    if (keyboard) run.takeKey = generate::TakeKeyFromKeyboard;
    runner(sys, generator, run);
    Outcome o;
    o.cells = sys.RowTable;
    o.draws = run.draws;
    o.aborted = run.aborted;
    o.state = generator.random.randomState;
    return o;
}

std::string Describe(const Outcome& o) {
    return "draws " + std::to_string(o.draws) + (o.aborted ? " aborted" : "") + " state " + std::to_string(o.state);
}

void ExpectSame(const Outcome& ref, const Outcome& fast, const std::string& what) {
    EXPECT_EQ(ref.draws, fast.draws) << what;
    EXPECT_EQ(ref.aborted, fast.aborted) << what;
    EXPECT_EQ(ref.state, fast.state) << what;
    if (ref.cells != fast.cells) {
        for (size_t i = 0; i < ref.cells.size(); ++i)
            if (ref.cells[i] != fast.cells[i]) {
                ADD_FAILURE() << what << ": first differing cell row " << i / rows::MATCH_COUNT << " match "
                              << i % rows::MATCH_COUNT << " ref " << ref.cells[i] << " fast " << fast.cells[i] << " ("
                              << Describe(ref) << " / " << Describe(fast) << ")";
                break;
            }
    }
}

// Every kernel this processor runs, each on one thread and spread over two
// (the spreading then starts at once, in small shares).
struct Engine {
    int16_t simd;
    int16_t threads;
    std::string Name() const { return std::string(generate::SimdName(simd)) + "/" + std::to_string(threads); }
};
std::vector<Engine> Engines() {
    std::vector<Engine> all;
    for (int16_t simd = 0; simd < generate::GEN_SIMD_COUNT; ++simd)
        if (generate::SimdSupported(simd))
            for (int16_t threads : {1, 2}) all.push_back({simd, threads});
    return all;
}
void Use(generate::GeneratorConfig& generator, const Engine& e) {
    generator.kernel = e.simd;
    generator.threads = e.threads;
}

class GeneratorTest : public ProgramTest {
public:
    void SetUp() override {
        ProgramTest::SetUp();
        rows::InitRowsAndSettings(sys);
        generator.longRun = 0;
        generator.share = 48;
    }
};

}  // namespace

TEST_F(GeneratorTest, RandomSequenceAndSignDraw) {
    generator.random.SeedRandom(1);
    EXPECT_EQ(generator.random.randomState, 1u);
    EXPECT_EQ(generator.random.NextRandom(), (22695478u >> 16) & 0x7FFF);
    EXPECT_EQ(generator.random.randomState, 22695478u);
    generator.random.SeedRandom(0xFFFF);
    EXPECT_EQ(generator.random.randomState, 0xFFFFu);  // upper half zero
    // The signs drawn, stored once: the seeds give x = NextRandom() % 1000 of
    // 0, 1, 230, 231, 232, 461, 462, 463, 537, 538, 539, 599, 600, 601, 768,
    // 769, 770, 998, 999, either side of every limit of the odds below (a 1
    // below the 1's odds, an X below 1000 less the 2's odds, else a 2).
    const uint16_t seeds[] = {0,   247, 2338, 239, 715,  707, 1880, 10,  934, 237,
                              713, 378, 1083, 157, 1402, 705, 8,    468, 1870};
    const struct {
        int16_t odds[3];
        const char* signs;  // one a seed
    } draws[] = {
        {{1000, 0, 0}, "1111111111111111111"},    {{0, 0, 1000}, "2222222222222222222"},
        {{0, 1000, 0}, "XXXXXXXXXXXXXXXXXXX"},    {{0, 0, 0}, "XXXXXXXXXXXXXXXXXXX"},
        {{600, 0, 600}, "1111111111112222222"},   {{538, 231, 231}, "111111111XXXXXX2222"},
        {{463, 307, 230}, "1111111XXXXXXXXX222"}, {{1, 0, 1}, "1XXXXXXXXXXXXXXXXX2"},
        {{-5, 0, 2000}, "2222222222222222222"},  // wild odds from a file: 1000 - 2000 as a 16-bit limit
    };
    for (const auto& d : draws) {
        for (int k = 0; k < 3; ++k) sys.MatchOdds[0][k] = d.odds[k];
        std::string drawn;
        for (const uint16_t seed : seeds) {
            generator.random.SeedRandom(seed);
            generate::DrawSign(sys, generator.random, 0, 0);
            drawn += rows::SIGN_LETTERS[sys.Cell(0, 0)];
        }
        EXPECT_EQ(drawn, d.signs) << d.odds[0] << "/" << d.odds[1] << "/" << d.odds[2];
    }
    // Certain odds: always the same sign.
    for (const auto& c : {std::pair<std::vector<int16_t>, rows::Sign>{{1000, 0, 0}, rows::SIGN_1},
                          {{0, 0, 1000}, rows::SIGN_2},
                          {{0, 1000, 0}, rows::SIGN_X},
                          {{0, 0, 0}, rows::SIGN_X}})
        for (uint16_t seed = 0; seed < 200; ++seed) {
            sys.MatchOdds[3][0] = c.first[0];
            sys.MatchOdds[3][2] = c.first[2];
            generator.random.SeedRandom(seed);
            generate::DrawSign(sys, generator.random, 1, 3);
            ASSERT_EQ(sys.Cell(1, 3), c.second);
        }
}

TEST_F(GeneratorTest, CountCheckDuplicatesAndLimit) {
    // 7 "1", 3 "X", 3 "2" against the default targets 14, 6, 6.
    const rows::Sign row[13] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2};
    for (int m = 0; m < 13; ++m) sys.Cell(0, m) = row[m];
    const int16_t zero[3] = {0, 0, 0};
    EXPECT_TRUE(generate::CheckSignCounts(sys, 0, zero));
    sys.Cell(0, 0) = rows::SIGN_X;  // 6, 4, 3
    EXPECT_FALSE(generate::CheckSignCounts(sys, 0, zero));
    const int16_t one[3] = {1, 1, 0};
    EXPECT_TRUE(generate::CheckSignCounts(sys, 0, one));
    sys.SignTargets[0].halves = 13;  // 6.5 can never be met without a tolerance
    sys.Cell(0, 0) = rows::SIGN_1;
    EXPECT_FALSE(generate::CheckSignCounts(sys, 0, zero));
    const int16_t half[3] = {1, 0, 0};
    EXPECT_TRUE(generate::CheckSignCounts(sys, 0, half));

    for (int m = 0; m < 13; ++m) sys.Cell(1, m) = sys.Cell(0, m);
    EXPECT_FALSE(generate::IsDuplicateRow(sys, 0));
    EXPECT_TRUE(generate::IsDuplicateRow(sys, 1));
    sys.Cell(1, 12) = rows::SIGN_1;
    EXPECT_FALSE(generate::IsDuplicateRow(sys, 1));

    const int16_t nine[3] = {0, 9, 0};
    const int16_t eight[3] = {8, 8, 8};
    const int16_t beyond[3] = {12, 0, 0};
    EXPECT_TRUE(generate::ToleranceAtLimit(nine));
    EXPECT_FALSE(generate::ToleranceAtLimit(eight));
    EXPECT_TRUE(generate::ToleranceAtLimit(beyond));
}

// Worked cases with known draw counters, for both generators.
TEST_F(GeneratorTest, KnownCounters) {
    struct Case {
        const char* name;
        int16_t targets[3];
        int16_t tolerances[3];
        int16_t tries;
        int16_t rows;
        int32_t draws;
    };
    const Case cases[] = {
        // Nothing can be met: every row ends with candidate 9 x TryCount.
        {"impossible", {26, 26, 26}, {0, 0, 0}, 100, 5, 5 * 900},
        {"impossible from 3", {26, 26, 26}, {3, 0, 0}, 150, 4, 4 * 6 * 150},
        {"tolerance 9", {26, 26, 26}, {0, 9, 0}, 100, 7, 7},
    };
    for (const auto& c : cases)
        for (auto runner : {generate::RunGeneratorReference, generate::RunGenerator}) {
            std::memcpy(sys.SignTargets, c.targets, sizeof sys.SignTargets);
            std::memcpy(sys.SignTolerances, c.tolerances, sizeof sys.SignTolerances);
            sys.TryCount = c.tries;
            sys.RowCount = c.rows;
            sys.ClearAllRows();
            generator.random.randomState = 77;
            generate::GeneratorRun run;
            runner(sys, generator, run);
            EXPECT_EQ(run.draws, c.draws) << c.name;
            EXPECT_FALSE(run.aborted);
            for (int r = 0; r < c.rows; ++r)
                for (int m = 0; m < 13; ++m) EXPECT_NE(sys.Cell(r, m), rows::SIGN_NONE) << c.name;
        }
    // Defaults: every row has exactly 7, 3 and 3.
    rows::InitRowsAndSettings(sys);
    sys.RowCount = 200;
    generator.random.randomState = 4242;
    generate::GeneratorRun run;
    generate::RunGenerator(sys, generator, run);
    for (int r = 0; r < 200; ++r) {
        int count[3] = {0, 0, 0};
        for (int m = 0; m < 13; ++m) ++count[sys.Cell(r, m)];
        EXPECT_EQ(count[0], 7);
        EXPECT_EQ(count[1], 3);
        EXPECT_EQ(count[2], 3);
        EXPECT_FALSE(generate::IsDuplicateRow(sys, static_cast<int16_t>(r)));
    }
}

TEST_F(GeneratorTest, UndrawnKeepsHeldCells) {
    // Complete valid rows: each accepted with its first candidate, unchanged.
    sys.RowCount = 3;
    const rows::Sign rows[3][13] = {{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2},
                                    {2, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                                    {0, 1, 2, 0, 1, 2, 0, 2, 0, 0, 0, 1, 0}};
    for (auto runner : {generate::RunGeneratorReference, generate::RunGenerator}) {
        for (int r = 0; r < 3; ++r)
            for (int m = 0; m < 13; ++m) sys.Cell(r, m) = rows[r][m];
        generator.random.randomState = 5;
        generate::GeneratorRun run;
        run.mode = generate::GEN_UNDRAWN;
        runner(sys, generator, run);
        EXPECT_EQ(run.draws, 3);
        EXPECT_EQ(generator.random.randomState, 5u);
        for (int r = 0; r < 3; ++r)
            for (int m = 0; m < 13; ++m) EXPECT_EQ(sys.Cell(r, m), rows[r][m]);
        // Row 2 repeating row 0: held as it is until the limit.
        for (int m = 0; m < 13; ++m) sys.Cell(2, m) = rows[0][m];
        sys.TryCount = 100;
        run = generate::GeneratorRun{};
        run.mode = generate::GEN_UNDRAWN;
        runner(sys, generator, run);
        EXPECT_EQ(run.draws, 2 + 900);
        for (int m = 0; m < 13; ++m) EXPECT_EQ(sys.Cell(2, m), rows[0][m]);
        sys.TryCount = 25000;
    }
}

// The fast generator against the plain one over many settings: rows, draw
// counter, ESC and the random state after the run must all agree.
TEST_F(GeneratorTest, FastMatchesReference) {
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int cases = 260;
    for (int c = 0; c < cases; ++c) {
        const int style = c % 6;
        // Odds: computed, hand-set with edges, or nearly certain (few rows possible).
        for (int m = 0; m < 13; ++m) {
            int p1 = 0, p2 = 0;
            switch (pick(0, 7)) {
                case 0: p1 = 1000; break;
                case 1: p2 = 1000; break;
                case 2: break;
                case 3: p1 = pick(0, 1000), p2 = pick(1000 - p1, 1000); break;  // p1 + p2 over 1000
                case 4: p1 = pick(-50, 1100), p2 = pick(-50, 1100); break;
                default: p1 = pick(0, 1000), p2 = pick(0, 1000 - p1); break;
            }
            if (style == 3 && m < 10) p1 = 1000, p2 = 0;  // duplicate-heavy
            sys.MatchOdds[m][0] = static_cast<int16_t>(p1);
            sys.MatchOdds[m][1] = static_cast<int16_t>(1000 - p1 - p2);
            sys.MatchOdds[m][2] = static_cast<int16_t>(p2);
        }
        for (int k = 0; k < 3; ++k) {
            sys.SignTargets[k].halves = static_cast<int16_t>(pick(0, 26));
            sys.SignTolerances[k] = static_cast<int16_t>(pick(0, 4) == 0 ? pick(0, 9) : pick(0, 2));
        }
        if (style == 1) {  // computed odds from the targets
            sys.RecomputeOdds();
        }
        if (style == 4) sys.SignTolerances[pick(0, 2)] = static_cast<int16_t>(pick(-2, 11));
        if (style == 5) sys.SignTargets[pick(0, 2)].halves = static_cast<int16_t>(pick(-4, 40));
        sys.TryCount = static_cast<int16_t>(pick(0, 5) == 0 ? pick(1, 20) : pick(100, 300));
        sys.RowCount = static_cast<int16_t>(pick(2, style == 3 ? 60 : 25));
        const int16_t mode = pick(0, 1) == 0 ? generate::GEN_ALL_ROWS : generate::GEN_UNDRAWN;
        std::vector<rows::Sign> rows(rows::MAX_ROWS * rows::MATCH_COUNT, rows::SIGN_NONE);
        if (mode == generate::GEN_UNDRAWN) {
            const int fill = pick(0, 100);
            for (int r = 0; r < sys.RowCount; ++r) {
                const int kind = pick(0, 5);
                for (int m = 0; m < 13; ++m) {
                    const bool held = kind == 0 || (kind > 1 && pick(0, 99) < fill);
                    rows[r * 13 + m] = held ? static_cast<rows::Sign>(pick(0, 2)) : rows::SIGN_NONE;
                }
                if (kind == 5 && r > 0) {  // a repeat of an earlier row, maybe partly
                    const int src = pick(0, r - 1);
                    for (int m = 0; m < 13; ++m)
                        if (pick(0, 3) != 0) rows[r * 13 + m] = rows[src * 13 + m];
                }
            }
        } else {
            for (int i = 0; i < 13 * sys.RowCount; ++i) rows[i] = rows::SIGN_NONE;
        }
        const uint32_t seed = static_cast<uint32_t>(pick(0, 65535));
        const std::vector<Engine> engines = Engines();
        const Engine engine = engines[static_cast<size_t>(c) % engines.size()];
        Use(generator, engine);
        const Outcome ref = RunOnce(sys, generator, generate::RunGeneratorReference, rows, mode, seed, 0);
        const std::string what = "case " + std::to_string(c) + " " + engine.Name();
        ExpectSame(ref, RunOnce(sys, generator, generate::RunGenerator, rows, mode, seed, 0), what);
        // ESC at a candidate inside the run, at its end, and past it.
        if (ref.draws > 0) {
            for (int32_t at : {pick(1, ref.draws), ref.draws, ref.draws - 1, ref.draws + 1}) {
                if (at < 1) continue;
                const Outcome refAbort = RunOnce(sys, generator, generate::RunGeneratorReference, rows, mode, seed, at);
                EXPECT_EQ(refAbort.aborted, at <= ref.draws);
                ExpectSame(refAbort, RunOnce(sys, generator, generate::RunGenerator, rows, mode, seed, at),
                           what + " abort at " + std::to_string(at));
            }
        }
        if (HasFailure()) break;
    }
}

TEST_F(GeneratorTest, FastMatchesReferenceOnLongRuns) {
    // Levels skipped by jumps, lanes cut at the level's end, polls in between.
    struct Setting {
        int16_t targets[3];
        int16_t p1, p2;  // hand-set odds for every match (p1 < 0: computed)
        int16_t rows;
    };
    const Setting settings[] = {
        {{26, 26, 26}, -1, 0, 3},
        {{26, 0, 0}, 50, 50, 2},
        {{24, 2, 0}, -1, 0, 40},
        {{14, 6, 6}, -1, 0, 30},
    };
    for (const auto& s : settings) {
        std::memcpy(sys.SignTargets, s.targets, sizeof sys.SignTargets);
        sys.SignTolerances[0] = sys.SignTolerances[1] = sys.SignTolerances[2] = 0;
        sys.ClearManualOdds();
        sys.RecomputeOdds();
        if (s.p1 >= 0)
            for (int m = 0; m < 13; ++m) {
                sys.MatchOdds[m][0] = s.p1;
                sys.MatchOdds[m][1] = static_cast<int16_t>(1000 - s.p1 - s.p2);
                sys.MatchOdds[m][2] = s.p2;
            }
        sys.TryCount = 25000;
        sys.RowCount = s.rows;
        std::vector<rows::Sign> rows(rows::MAX_ROWS * rows::MATCH_COUNT, rows::SIGN_NONE);
        const Outcome ref =
            RunOnce(sys, generator, generate::RunGeneratorReference, rows, generate::GEN_ALL_ROWS, 999, 0);
        const int32_t at = ref.draws / 2 + 1;
        const Outcome refAbort =
            RunOnce(sys, generator, generate::RunGeneratorReference, rows, generate::GEN_ALL_ROWS, 999, at);
        for (const Engine& e : Engines()) {
            Use(generator, e);
            ExpectSame(ref, RunOnce(sys, generator, generate::RunGenerator, rows, generate::GEN_ALL_ROWS, 999, 0),
                       "long " + e.Name());
            ExpectSame(refAbort, RunOnce(sys, generator, generate::RunGenerator, rows, generate::GEN_ALL_ROWS, 999, at),
                       "long, ESC " + e.Name());
        }
    }
}

// ESC through the keyboard: the fast generator looks at each multiple of the
// poll interval and after each accepted row, takes every key waiting, and
// stops exactly as the reference stops at the candidate where ESC counts.
TEST_F(GeneratorTest, EscapeAtPollMatchesReference) {
    sys.SignTargets[0].halves = sys.SignTargets[1].halves = sys.SignTargets[2].halves = 26;
    sys.RecomputeOdds();
    sys.RowCount = 4;
    std::vector<rows::Sign> empty(rows::MAX_ROWS * rows::MATCH_COUNT, rows::SIGN_NONE);
    for (int polls : {0, 2, 7, 9}) {
        Use(generator, Engines()[static_cast<size_t>(polls) % Engines().size()]);
        backend.PushKey('a', 0);  // other keys are read and dropped
        backend.PushKey(ui::Code(ui::Key::ESC), polls);
        const Outcome fast =
            RunOnce(sys, generator, generate::RunGenerator, empty, generate::GEN_ALL_ROWS, 31337, 0, true);
        EXPECT_TRUE(fast.aborted);
        // Where the keyboard is looked at: every multiple of the interval,
        // and after each of the first three rows (225,000 candidates each);
        // ESC seen after a row counts at the next candidate. Each look that
        // finds nothing brings the scripted ESC one poll nearer.
        std::vector<std::pair<int32_t, bool>> looks;  // candidate, after a row
        for (int32_t d = generate::GEN_POLL_INTERVAL; d <= 4 * 225000; d += generate::GEN_POLL_INTERVAL)
            looks.push_back({d, false});
        for (int32_t r = 1; r <= 3; ++r) looks.push_back({r * 225000, true});
        std::sort(looks.begin(), looks.end());
        int32_t at = 0;
        int countdown = polls;
        for (const auto& [d, afterRow] : looks) {
            if (countdown == 0) {
                at = afterRow ? d + 1 : d;
                break;
            }
            --countdown;
        }
        EXPECT_EQ(fast.draws, at);
        EXPECT_EQ(backend.KeysLeft(), 0u);
        ExpectSame(RunOnce(sys, generator, generate::RunGeneratorReference, empty, generate::GEN_ALL_ROWS, 31337, at),
                   fast, "polls " + std::to_string(polls));
    }
}

// The choice of kernel: RADLOT_SIMD caps it, a cap above what the processor
// has means what it has, and an unknown cap caps nothing.
TEST_F(GeneratorTest, KernelChoiceAndDescription) {
    int16_t best = generate::GEN_SIMD_SCALAR;
    for (int16_t k = 0; k < generate::GEN_SIMD_COUNT; ++k)
        if (generate::SimdSupported(k)) best = k;
    EXPECT_TRUE(generate::SimdSupported(generate::GEN_SIMD_SCALAR));
    EXPECT_EQ(generate::SimdChoice(nullptr), best);
    EXPECT_EQ(generate::SimdChoice(""), best);
    EXPECT_EQ(generate::SimdChoice("avx1024"), best);
    EXPECT_EQ(generate::SimdChoice("avx512"), best);
    EXPECT_EQ(generate::SimdChoice("scalar"), generate::GEN_SIMD_SCALAR);
    EXPECT_EQ(generate::SimdChoice("SCALAR"), generate::GEN_SIMD_SCALAR);
    // The 128-bit sets stand for each other on the other kind of machine.
    const int16_t narrow = generate::SimdSupported(generate::GEN_SIMD_SSE2)   ? generate::GEN_SIMD_SSE2
                           : generate::SimdSupported(generate::GEN_SIMD_NEON) ? generate::GEN_SIMD_NEON
                                                                              : generate::GEN_SIMD_SCALAR;
    EXPECT_EQ(generate::SimdChoice("sse2"), narrow);
    EXPECT_EQ(generate::SimdChoice("neon"), narrow);
    EXPECT_EQ(generate::SimdChoice("avx2"),
              generate::SimdSupported(generate::GEN_SIMD_AVX2) ? generate::GEN_SIMD_AVX2 : narrow);
    for (int16_t k = 0; k < generate::GEN_SIMD_COUNT; ++k) {
        if (generate::SimdSupported(k)) {
            EXPECT_EQ(generate::SimdChoice(generate::SimdName(k)), k) << generate::SimdName(k);
        }
    }

    generator.kernel = generate::GEN_SIMD_SCALAR;
    generator.threads = 1;
    EXPECT_EQ(generate::GeneratorDescription(generator), "scalar, 1 thread");
    generator.kernel = best;
    generator.threads = 2;
    EXPECT_EQ(generate::GeneratorDescription(generator), std::string(generate::SimdName(best)) + ", 2 threads");
}

// ---- the value filter ----

namespace {

// The public's shares of a week: percentages that add up to 98..102, a
// favourite the public loves now and then, and a 0 here and there.
generate::ValueFilterSetting RandomWeek(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    generate::ValueFilterSetting s;
    for (int m = 0; m < 13; ++m) {
        const int one = pick(0, 9) == 0 ? pick(80, 100) : pick(10, 70);
        const int x = pick(0, std::min(40, 100 - one));
        const int two = std::max(0, 100 - one - x + pick(-2, 2));
        s.share[m][0] = static_cast<uint8_t>(one);
        s.share[m][1] = static_cast<uint8_t>(x);
        s.share[m][2] = static_cast<uint8_t>(two);
    }
    s.netSale = static_cast<uint64_t>(pick(100000, 3000000)) * 1000;  // 1,000 .. 30,000,000 kronor
    s.rowPrice = 100;
    return s;
}

// The limit below which about `part` of all rows fall, in thousandths.
uint64_t LimitFor(generate::ValueFilterSetting s, std::mt19937& rng, double part) {
    s.maxWinners = 1;
    const generate::ValueFilter filter(s);
    std::vector<double> winners;
    rows::Sign row[13];
    for (int i = 0; i < 4000; ++i) {
        for (rows::Sign& c : row) c = static_cast<rows::Sign>(std::uniform_int_distribution<int>(0, 2)(rng));
        winners.push_back(filter.ExpectedWinners(row));
    }
    std::sort(winners.begin(), winners.end());
    return static_cast<uint64_t>(winners[static_cast<size_t>(part * (winners.size() - 1))] * 1000) + 1;
}

}  // namespace

// The limit is exact: a row of twelve certain signs and one the public plays
// half of is expected to have half of the rows played as winners.
TEST_F(GeneratorTest, ValueFilterJudgesTheExpectedWinnersExactly) {
    generate::ValueFilterSetting s;
    for (int m = 0; m < 13; ++m) s.share[m][rows::SIGN_1] = 100;
    s.share[0][rows::SIGN_1] = 50;
    s.share[0][rows::SIGN_X] = 30;
    s.share[0][rows::SIGN_2] = 20;
    s.netSale = 100000;  // 1000,00 kronor
    s.rowPrice = 100;    // 1,00 krona: 1000 rows played
    for (int m = 0; m < 13; ++m) sys.Cell(0, m) = rows::SIGN_1;
    struct Limit {
        uint64_t maxWinners;
        bool within;
    } limits[] = {{500000, true}, {499999, false}, {500001, true}, {1, false}};
    for (const Limit& l : limits) {
        s.maxWinners = l.maxWinners;
        const generate::ValueFilter filter(s);
        generate::Acceptance acceptance;
        acceptance.Add(filter.Test());
        EXPECT_EQ(filter.Within(&sys.Cell(0, 0)), l.within) << l.maxWinners;
        EXPECT_EQ(acceptance.Passes(&sys.Cell(0, 0)), l.within) << l.maxWinners;
        EXPECT_DOUBLE_EQ(filter.ExpectedWinners(&sys.Cell(0, 0)), 500.0);
        EXPECT_EQ(acceptance.Rows().Within(0), l.within) << l.maxWinners;  // the same row by its code
    }
    // X in match 0 (30 %): 300 winners; a sign no one plays: none.
    sys.Cell(0, 0) = rows::SIGN_X;
    s.maxWinners = 300000;
    const generate::ValueFilter at300(s);
    generate::Acceptance acceptance;
    acceptance.Add(at300.Test());
    EXPECT_TRUE(at300.Within(&sys.Cell(0, 0)));
    EXPECT_TRUE(acceptance.Rows().Within(1));
    s.maxWinners = 299999;
    const generate::ValueFilter below300(s);
    EXPECT_FALSE(below300.Within(&sys.Cell(0, 0)));
    sys.Cell(0, 5) = rows::SIGN_2;
    EXPECT_TRUE(below300.Within(&sys.Cell(0, 0)));
    EXPECT_EQ(below300.ExpectedWinners(&sys.Cell(0, 0)), 0.0);
    // A sale far beyond any pool and a tiny limit do not overflow; no sale at
    // all leaves no winners to fear.
    s.netSale = ~uint64_t{0};
    s.maxWinners = 1;
    for (int m = 0; m < 13; ++m) sys.Cell(0, m) = rows::SIGN_1;
    EXPECT_FALSE(generate::ValueFilter(s).Within(&sys.Cell(0, 0)));
    s.netSale = 0;
    EXPECT_TRUE(generate::ValueFilter(s).Within(&sys.Cell(0, 0)));
    // A run without acceptance tests takes every row.
    const generate::Acceptance none;
    EXPECT_TRUE(none.Empty());
    EXPECT_TRUE(none.Passes(&sys.Cell(0, 0)));
}

// The filter is one more test where a row is accepted: the fast generator,
// with every kernel, gives the rows, counter and random state of the plain
// form with the same tests (the value filter, and in every other case a
// second test on a number per row as the least return is), and every row
// accepted before the limit passes them. A limit no row can meet ends each
// row at the limit, as any impossible draw does.
TEST_F(GeneratorTest, ValueFilterFastMatchesReference) {
    std::mt19937 rng(4876);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const double parts[] = {0.9, 0.3, 0.02, 0.0005, 0.0};
    std::vector<double> numbers(generate::GEN_ROW_CODES);
    for (uint32_t code = 0; code < generate::GEN_ROW_CODES; ++code)
        numbers[code] = static_cast<double>((code * 2654435761u) >> 16) / 65536.0;
    for (int c = 0; c < 20; ++c) {
        generate::ValueFilterSetting s = RandomWeek(rng);
        const double part = parts[c % 5];
        s.maxWinners = part > 0 ? LimitFor(s, rng, part) : 1;
        if (part == 0.0)  // every sign played by a fifth at least: every row has winners
            for (auto& match : s.share)
                for (uint8_t& share : match) share = std::max<uint8_t>(share, 20);
        const generate::ValueFilter filter(s);
        generate::Acceptance acceptance;
        acceptance.Add(filter.Test());
        // Every other case, a second test as the least expected return is:
        // a number per row, three rows in four at or above the least.
        const generate::AtLeastByCode table{numbers.data(), 0.25};
        if (c % 2 == 1) acceptance.Add(table.Test());
        for (int m = 0; m < 13; ++m) {
            const int p1 = c % 4 == 3 && m == 0 ? 0 : pick(150, 700);  // sometimes a sign that never comes
            const int p2 = pick(100, 1000 - p1 - 100);
            sys.MatchOdds[m][0] = static_cast<int16_t>(p1);
            sys.MatchOdds[m][1] = static_cast<int16_t>(1000 - p1 - p2);
            sys.MatchOdds[m][2] = static_cast<int16_t>(p2);
        }
        int32_t expected[3];
        for (int k = 0; k < 3; ++k) expected[k] = 0;
        for (int m = 0; m < 13; ++m)
            for (int k = 0; k < 3; ++k) expected[k] += sys.MatchOdds[m][k];
        for (int k = 0; k < 3; ++k) {
            sys.SignTargets[k].halves = static_cast<int16_t>((expected[k] + 250) / 500);
            sys.SignTolerances[k] = 1;
        }
        sys.TryCount = static_cast<int16_t>(pick(100, 2000));
        sys.RowCount = static_cast<int16_t>(part == 0.0 ? pick(2, 6) : pick(20, 120));
        const int16_t mode = c % 3 == 2 ? generate::GEN_UNDRAWN : generate::GEN_ALL_ROWS;
        std::vector<rows::Sign> rows(rows::MAX_ROWS * rows::MATCH_COUNT, rows::SIGN_NONE);
        if (mode == generate::GEN_UNDRAWN)
            for (int r = 0; r < sys.RowCount; ++r)
                for (int m = 0; m < 13; ++m)
                    if (pick(0, 4) == 0) rows[r * 13 + m] = static_cast<rows::Sign>(pick(0, 2));
        const uint32_t seed = static_cast<uint32_t>(pick(0, 65535));
        const Outcome ref =
            RunOnce(sys, generator, generate::RunGeneratorReference, rows, mode, seed, 0, false, &acceptance);
        const std::string what = "case " + std::to_string(c) + " part " + std::to_string(part);
        // Every row the reference took before the limit is within it.
        const int32_t limitDraws = (9 - 1) * sys.TryCount;
        if (part >= 0.3 && mode == generate::GEN_ALL_ROWS) {
            EXPECT_LT(ref.draws, sys.RowCount * limitDraws) << what << ": the draw was possible";
            std::memcpy(sys.RowTable.data(), ref.cells.data(), ref.cells.size() * sizeof(rows::Sign));
            for (int r = 0; r < sys.RowCount; ++r)
                EXPECT_TRUE(acceptance.Passes(&sys.Cell(r, 0))) << what << " row " << r;
        }
        if (part == 0.0) {
            EXPECT_EQ(ref.draws, sys.RowCount * limitDraws) << what << ": every row at the limit";
        }
        for (const Engine& e : Engines()) {
            Use(generator, e);
            ExpectSame(ref, RunOnce(sys, generator, generate::RunGenerator, rows, mode, seed, 0, false, &acceptance),
                       what + " " + e.Name());
            if (ref.draws > 1) {
                const int32_t at = pick(1, ref.draws);
                ExpectSame(
                    RunOnce(sys, generator, generate::RunGeneratorReference, rows, mode, seed, at, false, &acceptance),
                    RunOnce(sys, generator, generate::RunGenerator, rows, mode, seed, at, false, &acceptance),
                    what + " ESC at " + std::to_string(at));
            }
        }
        if (HasFailure()) break;
    }
}

// A run spreads its scans over the helper only once it is long; the defaults
// never get there. Afterwards the helper sleeps and uses no processor time.
TEST_F(GeneratorTest, SecondThreadOnlyForLongRunsAndAsleepAfter) {
    generator.longRun = int64_t{1} << 20;
    generator.share = 2048;
    generator.threads = 2;
    sys.RowCount = rows::MAX_ROWS;
    generator.random.randomState = 99;
    const int64_t before = generator.spreadScans;
    generate::GeneratorRun shortRun;
    generate::RunGenerator(sys, generator, shortRun);
    EXPECT_EQ(generator.spreadScans, before);

    sys.SignTargets[0].halves = 26;  // 13 of the rare "1": every row goes to the limit
    sys.SignTargets[1].halves = sys.SignTargets[2].halves = 0;
    for (int m = 0; m < 13; ++m) {
        sys.MatchOdds[m][0] = 50;
        sys.MatchOdds[m][1] = 900;
        sys.MatchOdds[m][2] = 50;
    }
    sys.RowCount = 8;
    sys.ClearAllRows();
    generate::GeneratorRun longRun;
    generate::RunGenerator(sys, generator, longRun);
    EXPECT_GT(generator.spreadScans, before);
    EXPECT_TRUE(generate::GeneratorHelperAsleep());
    timespec t0{};
    timespec t1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
    usleep(30000);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
    const double used = static_cast<double>(t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
#ifdef _WIN32
    // Windows counts a process's time in scheduler ticks of 10 to 16 ms: one
    // tick may fall into the sleep, a spinning thread would fill all of it.
    EXPECT_LT(used, 0.02);
#else
    EXPECT_LT(used, 0.01);
#endif
}

// A system that gives the program no second thread (a process limit) does
// not end it: the job runs on the calling thread alone, once, and nothing
// waits for a helper that is not there.
#ifndef _WIN32  // a process limit in a child process is POSIX
TEST_F(GeneratorTest, NoSecondThreadFromTheSystemLeavesTheJobToTheCaller) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit does not bind root, so the child runs as nobody.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
        const rlimit one{1, 1};
        if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(5);
        generate::HelperThread helper;
        int runs = 0;
        helper.RunBoth([](void* arg) { ++*static_cast<int*>(arg); }, &runs);
        helper.RunBoth([](void* arg) { ++*static_cast<int*>(arg); }, &runs);
        helper.Park();
        _exit(runs == 2 && helper.Asleep() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the job ran other than once a call, 4: not nobody, 5: no limit";
}
#endif

// ---- on the screen ----

namespace {

using GeneratorScreenTest = ProgramTest;

// Row r as the grid shows it: three cells per match, the sign at its place.
void ExpectRowOnScreen(const rows::RowSystem& sys, int slotRow, int row) {
    static const char* const SIGNS[3] = {"1  ", " X ", "  2"};
    for (int m = 0; m < 13; ++m) {
        const rows::Sign s = sys.Cell(row, m);
        ASSERT_TRUE(s >= rows::SIGN_1 && s <= rows::SIGN_2);
        EXPECT_EQ(con::TextAt(rows::FrameColumn(slotRow) + 1, rows::MatchLine(m), 3), SIGNS[s])
            << "row " << row << " match " << m;
        EXPECT_EQ(con::CellAt(rows::FrameColumn(slotRow) + 1 + s, rows::MatchLine(m)).attr, 0x0F);
    }
}

void ExpectCounter(int32_t draws) {
    std::string text = "Dragningar = " + std::to_string(draws);
    text.resize(24, ' ');
    EXPECT_EQ(con::TextAt(55, 22, 24), text);
    for (int x = 55; x <= 78; ++x) EXPECT_EQ(con::CellAt(x, 22).attr, 0x0F) << x;
}

// The reference run from the same seed and settings, on a copy of the rows.
struct Expected {
    std::vector<rows::Sign> cells;
    int32_t draws;
    bool aborted;
};
Expected ReferenceFrom(rows::RowSystem& sys, generate::GeneratorConfig& generator, const std::vector<rows::Sign>& rows,
                       int16_t mode, uint16_t seed, int32_t abortAt = 0) {
    std::vector<rows::Sign> saved = sys.RowTable;
    std::memcpy(sys.RowTable.data(), rows.data(), rows.size() * sizeof(rows::Sign));
    if (mode == generate::GEN_ALL_ROWS) sys.ClearAllRows();
    generator.random.SeedRandom(seed);
    generate::GeneratorRun run;
    run.mode = mode;
    run.abortAt = abortAt;
    generate::RunGeneratorReference(sys, generator, run);
    Expected e{sys.RowTable, run.draws, run.aborted};
    std::memcpy(sys.RowTable.data(), saved.data(), saved.size() * sizeof(rows::Sign));
    return e;
}

std::vector<rows::Sign> Rows(const rows::RowSystem& sys) { return sys.RowTable; }

// Keeps what lines 22 and 24 showed at the first keyboard poll of a run.
// A short run (far fewer candidates than the poll interval) still reads the
// keys typed meanwhile: other keys are dropped, and ESC stops the run at the
// first candidate after the row that was being drawn.
TEST_F(GeneratorTest, ShortRunsReadTheKeysTypedMeanwhile) {
    sys.RowCount = 20;  // defaults: about 15 candidates a row
    std::vector<rows::Sign> empty(rows::MAX_ROWS * rows::MATCH_COUNT, rows::SIGN_NONE);
    const Outcome plain =
        RunOnce(sys, generator, generate::RunGeneratorReference, empty, generate::GEN_ALL_ROWS, 4711, 0);

    backend.PushKey(ui::Code(ui::Key::RIGHT), 0);
    backend.PushKey('a', 0);
    const Outcome typed = RunOnce(sys, generator, generate::RunGenerator, empty, generate::GEN_ALL_ROWS, 4711, 0, true);
    EXPECT_FALSE(typed.aborted);
    EXPECT_EQ(typed.draws, plain.draws);
    EXPECT_EQ(backend.KeysLeft(), 0u);  // neither key is left for the command loop

    // Row 0 alone, to know where it ends.
    sys.RowCount = 1;
    const int32_t row0 =
        RunOnce(sys, generator, generate::RunGeneratorReference, empty, generate::GEN_ALL_ROWS, 4711, 0).draws;
    sys.RowCount = 20;
    backend.PushKey(ui::Code(ui::Key::ESC), 0);
    const Outcome fast = RunOnce(sys, generator, generate::RunGenerator, empty, generate::GEN_ALL_ROWS, 4711, 0, true);
    // Seen after row 0: the run stops at row 1's first candidate.
    const int32_t at = row0 + 1;
    EXPECT_TRUE(fast.aborted);
    EXPECT_EQ(fast.draws, at);
    ExpectSame(RunOnce(sys, generator, generate::RunGeneratorReference, empty, generate::GEN_ALL_ROWS, 4711, at), fast,
               "ESC after row 0");
}

class WatchingBackend : public con::HeadlessBackend {
public:
    bool PollKey(int& key) override {
        if (line24.empty()) {
            line22 = con::TextAt(55, 22, 24);
            line24 = con::LineUtf8(24);
        }
        return HeadlessBackend::PollKey(key);
    }
    std::string line22, line24;
};

}  // namespace

TEST_F(GeneratorScreenTest, AllRowsFromTheMenu) {
    backend.SetSeconds(70000);  // seed 70000 mod 65536 = 4464
    const std::vector<rows::Sign> empty(rows::MAX_ROWS * rows::MATCH_COUNT, rows::SIGN_NONE);
    Keys({ui::Key::F1, ui::Key::F2});
    ASSERT_EQ(Run(), WAITING);
    const Expected e = ReferenceFrom(sys, generator, empty, generate::GEN_ALL_ROWS, 4464);
    EXPECT_EQ(Rows(sys), e.cells);
    ExpectRowOnScreen(sys, 0, 0);
    ExpectRowOnScreen(sys, 1, 1);
    ExpectCounter(e.draws);
    EXPECT_EQ(session.DataChanged, 1);
    // The busy text is gone; the menu put the summaries back.
    EXPECT_EQ(Text(1, 24, 39), "'1' = 7±0  'X' = 3±0  '2' = 3±0        ");
    EXPECT_EQ(Text(40, 24, 36), "'1' = 53.8% 'X' = 23.1% '2' = 23.1% ");
}

TEST_F(GeneratorScreenTest, BusyTextAndCounterWhileWorking) {
    ASSERT_EQ(Run(), WAITING);
    WatchingBackend watch;
    con::UseBackend(&watch);
    watch.SetSeconds(9);
    sys.SignTargets[0].halves = sys.SignTargets[1].halves = sys.SignTargets[2].halves = 26;  // no row can meet them
    sys.RecomputeOdds();
    sys.TryCount = 100;
    sys.RowCount = 40;  // 900 candidates a row: the first look at the keys comes after row 0
    // The rows were taken with widened tolerances: the user is told, and a
    // key ends the message.
    std::string told;
    watch.onWait = [&told] { told = Line(24); };
    watch.PushKey(' ');
    ASSERT_TRUE(Call([&] { generate::GenerateRows(sys, generator, generate::GEN_ALL_ROWS, 0); }));
    con::UseBackend(&backend);
    EXPECT_EQ(told.substr(0, 33), "40 rader utanför gränserna och ");             // ö, ä: two bytes
    EXPECT_EQ(watch.line24.substr(0, 35), "  Ett ögonblick...      ESC:Avbryt");  // ö is two bytes
    std::string counter = "Dragningar = 900";
    counter.resize(24, ' ');
    EXPECT_EQ(watch.line22, counter);
    ExpectCounter(36000);
    EXPECT_EQ(Line(24), std::string(80, ' '));
    // Rows 0 .. 11 are on the page; the others are not drawn.
    for (int r = 0; r < 12; ++r) ExpectRowOnScreen(sys, r, r);
}

TEST_F(GeneratorScreenTest, DrawThatBreaksItsLimitsSaysSo) {
    ASSERT_EQ(Run(), WAITING);
    // 8 matches certain to be 1: every row has 8 or more 1s against the
    // target of 7 with tolerance 0, and only 3^5 = 243 rows can differ.
    for (int m = 0; m < 8; ++m) {
        sys.MatchOdds[m][rows::SIGN_1] = 1000;
        sys.MatchOdds[m][rows::SIGN_X] = 0;
        sys.MatchOdds[m][rows::SIGN_2] = 0;
    }
    sys.RowCount = 300;
    sys.TryCount = 100;
    std::string told;
    backend.onWait = [&told] { told = Line(24); };
    Keys({' '});
    ASSERT_TRUE(Call([&] { generate::GenerateRows(sys, generator, generate::GEN_ALL_ROWS, 0); }));
    backend.onWait = nullptr;
    std::set<std::vector<rows::Sign>> distinct;
    for (int r = 0; r < sys.RowCount; ++r)
        distinct.insert(std::vector<rows::Sign>(&sys.Cell(r, 0), &sys.Cell(r, 0) + 13));
    const int repeats = sys.RowCount - static_cast<int>(distinct.size());
    EXPECT_GE(repeats, 300 - 243);
    const std::string expected =
        "300 rader utanför gränserna och " + std::to_string(repeats) + " upprepade rader. Tryck på en tangent..";
    EXPECT_EQ(told.substr(0, expected.size()), expected);
    EXPECT_EQ(Line(24).substr(0, 39), std::string(39, ' '));  // gone after the key

    // A draw within its limits asks nothing.
    rows::InitRowsAndSettings(sys);
    sys.RowCount = 30;
    told.clear();
    backend.onWait = [&told] { told = Line(24); };
    ASSERT_TRUE(Call([&] { generate::GenerateRows(sys, generator, generate::GEN_ALL_ROWS, 0); }));
    backend.onWait = nullptr;
    EXPECT_TRUE(told.empty());
}

TEST_F(GeneratorScreenTest, OnlyTheDisplayedPageIsDrawn) {
    ASSERT_EQ(Run(), WAITING);
    sys.RowCount = 30;
    ASSERT_TRUE(Call([&] { generate::GenerateRows(sys, generator, generate::GEN_ALL_ROWS, 14); }));
    // Slots show rows 12 .. 23 (the cursor's page), not rows 0 .. 11.
    for (int r = 12; r < 24; ++r) ExpectRowOnScreen(sys, r - 12, r);
    bool differs = false;
    for (int m = 0; m < 13; ++m) differs = differs || sys.Cell(0, m) != sys.Cell(12, m);
    EXPECT_TRUE(differs);
}

TEST_F(GeneratorScreenTest, EscapeStopsTheRun) {
    ASSERT_EQ(Run(), WAITING);
    backend.SetSeconds(4321);
    sys.SignTargets[0].halves = sys.SignTargets[1].halves = sys.SignTargets[2].halves = 26;
    sys.RecomputeOdds();
    const std::vector<rows::Sign> before = Rows(sys);
    backend.PushKey(ui::Code(ui::Key::ESC), 1);  // seen at the second poll, candidate 65536 of row 0
    ASSERT_TRUE(Call([&] { generate::GenerateRows(sys, generator, generate::GEN_ALL_ROWS, 0); }));
    const Expected e =
        ReferenceFrom(sys, generator, before, generate::GEN_ALL_ROWS, 4321, 2 * generate::GEN_POLL_INTERVAL);
    EXPECT_TRUE(e.aborted);
    EXPECT_EQ(Rows(sys), e.cells);
    for (int m = 0; m < 13; ++m) {
        EXPECT_NE(sys.Cell(0, m), rows::SIGN_NONE);  // the interrupted row keeps its last candidate
        EXPECT_EQ(sys.Cell(1, m), rows::SIGN_NONE);
        EXPECT_EQ(Text(rows::FrameColumn(0) + 1, rows::MatchLine(m), 3), "   ");  // but is not shown
    }
    EXPECT_EQ(Text(64, 22, 15), "PgDn:Nästa sida");  // and no counter
    EXPECT_EQ(Line(24), std::string(80, ' '));
}

TEST_F(GeneratorScreenTest, CursorMatchDrawsOneCell) {
    backend.SetSeconds(123456);  // seed 57920
    Keys({ui::Key::F1, ui::Key::F1, ui::Key::DOWN, ui::Key::F1, ui::Key::F1});
    ASSERT_EQ(Run(), WAITING);
    generator.random.SeedRandom(57920);
    const int x = generator.random.NextRandom() % 1000;
    const rows::Sign expect = x < 538 ? rows::SIGN_1 : (x < 769 ? rows::SIGN_X : rows::SIGN_2);
    // Both draws fall in the same second: the same sign on equal odds.
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(sys.Cell(0, m), expect);
        EXPECT_EQ(Text(rows::FrameColumn(0) + 1, rows::MatchLine(m), 3),
                  std::string(3, ' ').replace(expect, 1, 1, "1X2"[expect]));
    }
    for (int m = 2; m < 13; ++m) EXPECT_EQ(sys.Cell(0, m), rows::SIGN_NONE);
    for (int m = 0; m < 13; ++m) EXPECT_EQ(sys.Cell(1, m), rows::SIGN_NONE);
    EXPECT_EQ(session.DataChanged, 1);
    EXPECT_EQ(Text(55, 22, 24), std::string(24, ' '));  // the menu cleared the counter's place
}
