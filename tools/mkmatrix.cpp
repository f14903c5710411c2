// mkmatrix -- searches covering codes by the matrix method, the matrix as
// well as the set of cosets, for the codes tools/mkcovers keeps as words.
//
//   mkmatrix F H R r s M [seconds [seed [stall [base-radius [base-halves] | tK]]]]
//
// The space of F full (three-valued) and H half (two-valued) coordinates maps
// into the group Z3^r x Z2^s: the first r full and s half coordinates onto
// the unit elements, every other coordinate onto a column of its own (a full
// one into Z3^r, a half one into Z2^s). A code is every word whose image lies
// in a set S of M elements, and it has covering radius R when S plus the
// images of the changes of at most R coordinates is the whole group. A tabu
// search (after Östergård, "Constructing covering codes by tabu search",
// 1997) moves one element of S at a time to cover an element not yet
// covered, the best move that is not tabu; each element weighs one more for
// every move it stays uncovered, and the moves are weighed by it. Where it
// stalls (no fewer uncovered for `stall` moves), one column is changed to the
// value that leaves the fewest elements uncovered, as the matrix method of
// Östergård and Hämäläinen (1997) searches the matrix too; after forty stalls
// it starts again from the next seed.
//
// With r = F and s = H the group is the space itself and S the code. A base
// radius then keeps S to words whose first F + base-halves coordinates form
// a word of the code BuildCover gives for that shape and radius, the other
// half coordinates free: a code of the full coordinates lifted by half signs
// of each word's own.
// A base radius written tK instead keeps S to words whose last K half
// coordinates equal the one before them: the amalgamated direct sum of a
// code of the shorter shape with the repetition code of K + 1 half ones.
//
// On success it prints the recipe (the searched columns, then S as numbers in
// mixed radix, the three-valued digits lowest), proven word by word over the
// whole space.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "correct/covering.h"
#include "correct/splitmix.h"

namespace {

using correct::SplitMix64;
using correct::cover::Shape;
using correct::cover::Word;

uint32_t Power(uint32_t b, int e) {
    uint32_t p = 1;
    while (e-- > 0) p *= b;
    return p;
}

// Z3^r x Z2^s: element a + threes * b, a in Z3^r (ternary digits), b a bit set.
struct Group {
    int r, s;
    uint32_t threes, twos, size;
    std::vector<uint16_t> add3;  // a + a'
    Group(int threeDigits, int twoDigits)
        : r(threeDigits), s(twoDigits), threes(Power(3, threeDigits)), twos(Power(2, twoDigits)), size(threes * twos) {
        add3.resize(static_cast<size_t>(threes) * threes);
        for (uint32_t a = 0; a < threes; ++a)
            for (uint32_t c = 0; c < threes; ++c) {
                uint32_t x = a, y = c, sum = 0, w = 1;
                for (int d = 0; d < r; ++d) {
                    sum += ((x % 3 + y % 3) % 3) * w;
                    x /= 3, y /= 3, w *= 3;
                }
                add3[a * threes + c] = static_cast<uint16_t>(sum);
            }
    }
    uint32_t Add(uint32_t g, uint32_t h) const {
        return add3[(g % threes) * threes + h % threes] + threes * ((g / threes) ^ (h / threes));
    }
};

struct Problem {
    Shape shape;
    Group group;
    std::vector<uint32_t> columns;  // every coordinate's
    std::vector<int> free;          // the coordinates whose column is searched
    std::vector<uint8_t> allowed;   // the elements the set may hold (all when empty)
};

// Every image of a change of at most the radius coordinates, once each.
std::vector<uint32_t> Offsets(const Problem& p, const std::vector<uint32_t>& columns) {
    const int n = p.shape.fulls + p.shape.halves;
    std::vector<uint8_t> seen(p.group.size, 0);
    std::vector<uint32_t> out;
    struct Frame {
        int from, used;
        uint32_t at;
    };
    std::vector<Frame> stack{{0, 0, 0}};
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        if (!seen[f.at]) {
            seen[f.at] = 1;
            out.push_back(f.at);
        }
        if (f.used == p.shape.radius) continue;
        for (int k = f.from; k < n; ++k) {
            const uint32_t c = columns[static_cast<size_t>(k)];
            const uint32_t c2 = p.group.Add(c, c);
            stack.push_back({k + 1, f.used + 1, p.group.Add(f.at, c)});
            if (k < p.shape.fulls) stack.push_back({k + 1, f.used + 1, p.group.Add(f.at, c2)});
        }
    }
    return out;
}

struct Search {
    const Problem& p;
    SplitMix64 rng;
    std::vector<uint32_t> columns, offsets, set;
    std::vector<uint16_t> count;
    std::vector<uint32_t> owners;  // sum of the slots covering an element
    std::vector<uint32_t> uncovered, where;
    std::vector<uint64_t> tabu;
    std::vector<int64_t> weight;  // of each element, raised while it stays uncovered
    uint64_t iteration = 0;

    Search(const Problem& prob, uint64_t seed, int m) : p(prob), rng{seed}, columns(prob.columns) {
        for (const int k : p.free) columns[static_cast<size_t>(k)] = RandomColumn(k);
        tabu.assign(p.group.size, 0);
        weight.assign(p.group.size, 1);
        for (int i = 0; i < m; ++i) {
            uint32_t g;
            do g = rng.BelowByRemainder(p.group.size);
            while (std::find(set.begin(), set.end(), g) != set.end() || (!p.allowed.empty() && !p.allowed[g]));
            set.push_back(g);
        }
        Recount();
    }

    uint32_t RandomColumn(int k) {
        if (k < p.shape.fulls) return 1 + rng.BelowByRemainder(p.group.threes - 1);
        return p.group.threes * (1 + rng.BelowByRemainder(p.group.twos - 1));
    }

    void Mark(uint32_t g, int d, uint32_t slot) {
        const uint16_t before = count[g];
        count[g] = static_cast<uint16_t>(before + d);
        owners[g] += d > 0 ? slot : -slot;
        if (before == 0 && count[g] > 0) {
            const uint32_t i = where[g];
            const uint32_t last = uncovered.back();
            uncovered[i] = last;
            where[last] = i;
            uncovered.pop_back();
        } else if (before > 0 && count[g] == 0) {
            where[g] = static_cast<uint32_t>(uncovered.size());
            uncovered.push_back(g);
        }
    }

    void Recount() {
        offsets = Offsets(p, columns);
        count.assign(p.group.size, 0);
        owners.assign(p.group.size, 0);
        uncovered.clear();
        where.assign(p.group.size, 0);
        for (uint32_t g = 0; g < p.group.size; ++g) {
            where[g] = g;
            uncovered.push_back(g);
        }
        for (uint32_t i = 0; i < set.size(); ++i)
            for (const uint32_t o : offsets) Mark(p.group.Add(set[i], o), 1, i);
    }

    // Uncovered elements with the columns and set as they are, for a change
    // of column k to c.
    size_t CostWithColumn(int k, uint32_t c) {
        std::vector<uint32_t> trial = columns;
        trial[static_cast<size_t>(k)] = c;
        const std::vector<uint32_t> o = Offsets(p, trial);
        std::vector<uint8_t> hit(p.group.size, 0);
        for (const uint32_t s : set)
            for (const uint32_t x : o) hit[p.group.Add(s, x)] = 1;
        return p.group.size - static_cast<size_t>(std::count(hit.begin(), hit.end(), 1));
    }

    void ColumnMove() {
        size_t best = SIZE_MAX;
        int bestK = -1;
        uint32_t bestC = 0;
        uint32_t ties = 0;
        // Every value of every column where they are few, else a sample.
        const uint64_t all = static_cast<uint64_t>(p.free.size()) * std::max(p.group.threes, p.group.twos);
        const uint64_t tries = std::min<uint64_t>(all, 400);
        for (uint64_t t = 0; t < tries; ++t) {
            int k;
            uint32_t c;
            if (all <= 400) {
                k = p.free[t % p.free.size()];
                const uint32_t v = static_cast<uint32_t>(t / p.free.size());
                c = k < p.shape.fulls ? v : v * p.group.threes;
                if (v == 0 || v >= (k < p.shape.fulls ? p.group.threes : p.group.twos)) continue;
            } else {
                k = p.free[rng.BelowByRemainder(static_cast<uint32_t>(p.free.size()))];
                c = RandomColumn(k);
            }
            if (c == columns[static_cast<size_t>(k)]) continue;
            const size_t cost = CostWithColumn(k, c);
            if (cost < best || (cost == best && rng.BelowByRemainder(++ties) == 0)) {
                if (cost < best) ties = 1;
                best = cost, bestK = k, bestC = c;
            }
        }
        if (bestK < 0) return;
        columns[static_cast<size_t>(bestK)] = bestC;
        Recount();
    }

    void SetMove() {
        const uint32_t m = static_cast<uint32_t>(set.size());
        const uint32_t u = uncovered[rng.BelowByRemainder(static_cast<uint32_t>(uncovered.size()))];
        std::vector<int64_t> loss(m, 0);
        for (uint32_t i = 0; i < m; ++i)
            for (const uint32_t o : offsets) {
                const uint32_t g = p.group.Add(set[i], o);
                if (count[g] == 1) loss[i] += weight[g];
            }
        int64_t bestDelta = INT64_MAX;
        uint32_t bestSlot = 0, bestX = 0, ties = 0;
        std::vector<int64_t> overlap(m);
        for (const uint32_t o : offsets) {
            const uint32_t x = p.group.Add(u, o);  // the offsets are closed under negation
            if (count[x] > 0 && std::find(set.begin(), set.end(), x) != set.end()) continue;
            if (!p.allowed.empty() && !p.allowed[x]) continue;
            int64_t gain = 0;
            std::fill(overlap.begin(), overlap.end(), 0);
            for (const uint32_t o2 : offsets) {
                const uint32_t g = p.group.Add(x, o2);
                if (count[g] == 0)
                    gain += weight[g];
                else if (count[g] == 1)
                    overlap[owners[g]] += weight[g];
            }
            const bool isTabu = tabu[x] > iteration;
            for (uint32_t i = 0; i < m; ++i) {
                const int64_t delta = loss[i] - gain - overlap[i];
                if (isTabu) continue;
                if (delta < bestDelta || (delta == bestDelta && rng.BelowByRemainder(++ties) == 0)) {
                    if (delta < bestDelta) ties = 1;
                    bestDelta = delta, bestSlot = i, bestX = x;
                }
            }
        }
        if (bestDelta == INT64_MAX) return;
        const uint32_t old = set[bestSlot];
        for (const uint32_t o : offsets) Mark(p.group.Add(old, o), -1, bestSlot);
        tabu[old] = iteration + 1 + rng.BelowByRemainder(static_cast<uint32_t>(std::max<size_t>(2, set.size() / 2)));
        set[bestSlot] = bestX;
        for (const uint32_t o : offsets) Mark(p.group.Add(bestX, o), 1, bestSlot);
        for (const uint32_t g : uncovered) ++weight[g];
    }
};

std::vector<Word> Preimage(const Problem& p, const std::vector<uint32_t>& columns, const std::vector<uint32_t>& set) {
    std::vector<uint8_t> in(p.group.size, 0);
    for (const uint32_t g : set) in[g] = 1;
    const int n = p.shape.fulls + p.shape.halves;
    std::vector<Word> code;
    std::vector<int> digit(static_cast<size_t>(n), 0);
    for (;;) {
        uint32_t g = 0;
        Word w = 0;
        for (int k = 0; k < n; ++k) {
            for (int v = 0; v < digit[static_cast<size_t>(k)]; ++v) g = p.group.Add(g, columns[static_cast<size_t>(k)]);
            w |= static_cast<Word>(digit[static_cast<size_t>(k)]) << (2 * k);
        }
        if (in[g]) code.push_back(w);
        int k = 0;
        while (k < n && ++digit[static_cast<size_t>(k)] == (k < p.shape.fulls ? 3 : 2))
            digit[static_cast<size_t>(k++)] = 0;
        if (k == n) return code;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: mkmatrix F H R r s M [seconds [seed [stall]]]\n");
        return 2;
    }
    const Shape shape{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])};
    const int r = std::atoi(argv[4]);
    const int s = std::atoi(argv[5]);
    const int m = std::atoi(argv[6]);
    const double seconds = argc > 7 ? std::atof(argv[7]) : 60;
    uint64_t seed = argc > 8 ? std::strtoull(argv[8], nullptr, 10) : 1;
    if (r > shape.fulls || s > shape.halves || r > 7 || shape.fulls + shape.halves > correct::cover::MAX_COORDS ||
        m < 1) {
        std::fprintf(stderr, "mkmatrix: no such search\n");
        return 2;
    }
    Problem p{shape, Group(r, s), {}, {}, {}};
    for (int k = 0; k < shape.fulls; ++k) {
        p.columns.push_back(k < r ? Power(3, k) : 0);
        if (k >= r) p.free.push_back(k);
    }
    for (int k = 0; k < shape.halves; ++k) {
        p.columns.push_back(k < s ? p.group.threes * Power(2, k) : 0);
        if (k >= s) p.free.push_back(shape.fulls + k);
    }
    // With a base radius: only words whose full coordinates are a word of
    // the best code of the full coordinates alone at that radius.
    if (argc > 10 && argv[10][0] == 't' && r == shape.fulls && s == shape.halves) {
        // "tK": the last K half coordinates always equal the one before
        // them, as in the amalgamated direct sum with the repetition code.
        const int tied = std::atoi(argv[10] + 1);
        const int first = shape.halves - tied - 1;
        p.allowed.assign(p.group.size, 0);
        for (uint32_t g = 0; g < p.group.size; ++g) {
            const uint32_t b = g / p.group.threes;
            bool same = first >= 0;
            for (int k = first + 1; same && k < shape.halves; ++k) same = ((b >> k) & 1) == ((b >> first) & 1);
            p.allowed[g] = same ? 1 : 0;
        }
    } else if (argc > 10 && r == shape.fulls && s == shape.halves) {
        const int kept = argc > 11 ? std::atoi(argv[11]) : 0;  // half coordinates in the base too
        const Shape base{shape.fulls, kept, std::atoi(argv[10])};
        const std::vector<Word> words = correct::cover::BuildCover(base, correct::cover::DefaultEffort(base), 1u << 20);
        std::printf("base: %zu words\n", words.size());
        p.allowed.assign(p.group.size, 0);
        for (const Word w : words) {
            uint32_t a = 0, low = 0;
            for (int k = 0; k < shape.fulls; ++k) a += ((w >> (2 * k)) & 3) * Power(3, k);
            for (int k = 0; k < kept; ++k) low |= ((w >> (2 * (shape.fulls + k))) & 1) << k;
            for (uint32_t b = 0; b < p.group.twos; ++b)
                if ((b & ((1u << kept) - 1)) == low) p.allowed[a + p.group.threes * b] = 1;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    size_t overall = SIZE_MAX;
    for (int run = 0; elapsed() < seconds; ++run, ++seed) {
        Search search(p, seed, m);
        size_t best = search.uncovered.size();
        uint64_t since = 0;
        const uint64_t stall = argc > 9 ? std::strtoull(argv[9], nullptr, 10) : 20 * static_cast<uint64_t>(m) + 200;
        while (!search.uncovered.empty() && since < 40 * stall && elapsed() < seconds) {
            ++search.iteration;
            if (!p.free.empty() && since > 0 && since % stall == 0)
                search.ColumnMove();
            else
                search.SetMove();
            if (search.uncovered.size() < best) {
                best = search.uncovered.size();
                since = 0;
            } else {
                ++since;
            }
        }
        overall = std::min(overall, search.uncovered.size() < best ? search.uncovered.size() : best);
        if (!search.uncovered.empty()) continue;
        const std::vector<Word> code = Preimage(p, search.columns, search.set);
        const bool proven = correct::cover::IsCover(shape, code);
        std::printf("seed %llu, %.1f s: %zu words, %s\n  {{%d, %d, %d}, %d, %d, {",
                    static_cast<unsigned long long>(seed), elapsed(), code.size(), proven ? "proven" : "NOT A COVER",
                    shape.fulls, shape.halves, shape.radius, r, s);
        for (size_t i = 0; i < p.free.size(); ++i)
            std::printf("%s%u", i ? ", " : "", search.columns[static_cast<size_t>(p.free[i])]);
        std::printf("}, {");
        std::vector<uint32_t> sorted = search.set;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < sorted.size(); ++i) std::printf("%s%u", i ? ", " : "", sorted[i]);
        std::printf("}},\n");
        std::fflush(stdout);
        return proven ? 0 : 1;
    }
    std::printf("not found: %zu elements left uncovered at best (%.1f s)\n", overall, elapsed());
    return 1;
}
