// Covering codes over full and half coordinates.
//
// A covering code is a dominating set of the graph whose points are the words
// of the space and whose edges join words within the radius of each other.
// Small codes are found three ways, and the smallest is kept:
//
//  - Constructions: products (direct sums) of smaller codes, a half
//    coordinate taken as a full one, the ternary Golay codes, and codes the
//    caller knows (the R-system tables, and the record codes that searches
//    of ours found offline, among them those of the matrix method below with
//    a searched map).
//  - A local search on the space itself, where its balls fit in memory.
//  - The matrix method: a linear map of the space onto a small group
//    G = Z3^r x Z2^s; a set S that dominates the quotient graph of G (a point
//    is near the sums of at most radius column multiples from it) gives the
//    code of all words whose image lies in S, |S| times the kernel's size.
//    The quotient is small, so the search there is quick even when the space
//    is large.
//
// The local search is a weighted swap search for dominating sets, as the
// covering-code literature does with tabu search and annealing (Östergård)
// and recent dominating-set solvers do with weights on the uncovered points:
// each step drops the member whose loss weighs least (of a sample) and adds
// the point near a random uncovered point whose gain weighs most; a point just
// dropped or added stays put for a step; points left uncovered gain weight,
// which leads out of local minima. Whenever the set dominates it is kept and a
// member is dropped.
//
// Everything is seeded by constants and measured in work units (one point of
// a ball looked at), never in time, and independent runs on two threads are
// combined in a fixed order: the same shape always gives the same code.
#include "correct/covering.h"
#include "correct/splitmix.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <map>
#include <new>
#include <system_error>
#include <thread>
#include <tuple>

namespace correct {

namespace cover {

namespace {

constexpr int MAX_RADIUS = 3;
constexpr Word LOW_BITS = 0x01555555u;  // bit 2k of every coordinate k < 13

int Distance(Word a, Word b) {
    const Word t = a ^ b;
    return std::popcount((t | (t >> 1)) & LOW_BITS);
}

int Digit(Word w, int k) { return static_cast<int>((w >> (2 * k)) & 3u); }

Word WithDigit(Word w, int k, int v) { return (w & ~(Word{3} << (2 * k))) | (static_cast<Word>(v) << (2 * k)); }

uint64_t Binomial(int n, int k) {
    if (k < 0 || k > n) return 0;
    uint64_t r = 1;
    for (int i = 1; i <= k; ++i) r = r * static_cast<uint64_t>(n - k + i) / static_cast<uint64_t>(i);
    return r;
}

// ---------------------------------------------------------------- the space

// A change of up to three coordinates: slot 3k + s moves coordinate k on by s
// (1 or 2, modulo its number of values); slot STAY changes nothing.
constexpr uint8_t STAY = 3 * MAX_COORDS;
constexpr int SLOTS = 3 * MAX_COORDS + 1;
using Change = std::array<uint8_t, MAX_RADIUS>;

// The words of a shape, numbered in mixed radix (coordinate 0 lowest). The
// ball around a word is reached through its list of changes, each adding a
// step to the word's number that depends on the word's own values.
class Space {
public:
    explicit Space(const Shape& shape) : n(shape.fulls + shape.halves), fulls(shape.fulls) {
        uint32_t w = 1;
        for (int k = 0; k < n; ++k) {
            values[k] = static_cast<uint8_t>(k < fulls ? 3 : 2);
            weight[k] = w;
            w *= values[k];
        }
        size = w;
        const int r = std::min({shape.radius, n, MAX_RADIUS});
        for (int d = 0; d <= r; ++d) {
            Change c;
            c.fill(STAY);
            AddChanges(c, 0, 0, d);
        }
    }

    int n;
    int fulls;
    uint32_t size = 1;
    std::array<uint32_t, MAX_COORDS> weight{};
    std::array<uint8_t, MAX_COORDS> values{};
    std::vector<Change> ball;  // every change of at most the radius coordinates, none first

    uint32_t Index(Word w) const {
        uint32_t index = 0;
        for (int k = 0; k < n; ++k) index += static_cast<uint32_t>(Digit(w, k)) * weight[k];
        return index;
    }
    Word WordAt(uint32_t index) const {
        Word w = 0;
        for (int k = 0; k < n; ++k) {
            w |= static_cast<Word>(index % values[k]) << (2 * k);
            index /= values[k];
        }
        return w;
    }
    // The step in word number of every slot around word w.
    void Steps(Word w, int32_t step[SLOTS]) const {
        for (int k = 0; k < n; ++k) {
            const int d = Digit(w, k);
            const int q = values[k];
            int32_t* const slots = step + static_cast<ptrdiff_t>(3) * k;
            slots[0] = 0;
            for (int s = 1; s <= 2; ++s) slots[s] = (s < q) ? ((d + s) % q - d) * static_cast<int32_t>(weight[k]) : 0;
        }
        for (int slot = 3 * n; slot < SLOTS; ++slot) step[slot] = 0;
    }
    // Calls f with the number of every word in the ball of word number p.
    template <class F>
    void ForBall(uint32_t p, F&& f) const {
        int32_t step[SLOTS];
        Steps(WordAt(p), step);
        for (const Change& c : ball)
            f(static_cast<uint32_t>(static_cast<int32_t>(p) + step[c[0]] + step[c[1]] + step[c[2]]));
    }

private:
    void AddChanges(Change& c, int used, int from, int d) {
        if (used == d) {
            ball.push_back(c);
            return;
        }
        if (used >= MAX_RADIUS) return;  // never so: d is at most MAX_RADIUS
        for (int k = from; k < n; ++k) {
            for (int s = 1; s < values[k]; ++s) {
                c[static_cast<size_t>(used)] = static_cast<uint8_t>(3 * k + s);
                AddChanges(c, used + 1, k + 1, d);
            }
            c[static_cast<size_t>(used)] = STAY;
        }
    }
};

// ---------------------------------------------------------------- graphs

// A graph given by the balls of its points, each point once in a ball, the
// point itself included; every ball has the same size.
struct Graph {
    uint32_t points = 0;
    uint32_t ball = 0;
    std::vector<uint32_t> table;  // the ball of p from p * ball on
    const uint32_t* Ball(uint32_t p) const { return &table[static_cast<size_t>(p) * ball]; }
};

// Ball tables of more entries than this are not built.
constexpr uint64_t GRAPH_ENTRIES = 12'000'000;

Graph SpaceGraph(const Space& sp) {
    Graph g;
    g.points = sp.size;
    g.ball = static_cast<uint32_t>(sp.ball.size());
    g.table.reserve(static_cast<size_t>(g.points) * g.ball);
    for (uint32_t p = 0; p < sp.size; ++p) sp.ForBall(p, [&g](uint32_t x) { g.table.push_back(x); });
    return g;
}

// The group G = Z3^r x Z2^s, its elements numbered in mixed radix with the
// three-valued digits lowest, and a linear map of the space into it: the
// value of coordinate k times column[k].
class Quotient {
public:
    Quotient(const Space& sp, int r, int s, uint64_t seed) {
        Tables(r, s);
        // The first r full and s half coordinates map onto the unit
        // elements, so that the map is onto G; the others onto distinct
        // random elements of the right order where there are enough.
        SplitMix64 rng{seed};
        std::vector<uint32_t> taken;
        const uint32_t threes = Power(3, r);
        const uint32_t twos = Power(2, s);
        for (int k = 0; k < sp.n; ++k) {
            const bool full = k < sp.fulls;
            const int unit = full ? k : r + (k - sp.fulls);
            uint32_t c = 0;
            if ((full && k < r) || (!full && k - sp.fulls < s)) {
                c = place_[unit];
            } else if (full ? threes > 1 : twos > 1) {
                for (int attempt = 0; attempt < 64; ++attempt) {
                    c = full ? 1 + rng.BelowByProduct(threes - 1) : (1 + rng.BelowByProduct(twos - 1)) * threes;
                    const uint32_t key = full ? Normal(c) : c;
                    if (std::find(taken.begin(), taken.end(), key) == taken.end()) break;
                }
            }
            taken.push_back(full ? Normal(c) : c);
            SetColumn(k, c);
        }
    }

    // The map given column by column: columns[k] is the image of value 1 of
    // coordinate k, an element numbered as the group's are.
    Quotient(const Space& sp, int r, int s, const std::vector<uint32_t>& columns) {
        Tables(r, s);
        for (int k = 0; k < sp.n; ++k) SetColumn(k, columns[static_cast<size_t>(k)] % size);
    }

    uint32_t size = 1;
    std::array<std::array<uint32_t, 3>, MAX_COORDS> column{};  // value times the column

private:
    void SetColumn(int k, uint32_t c) {
        column[k][0] = 0;
        column[k][1] = c;
        column[k][2] = Add(c, c);
    }

    void Tables(int r, int s) {
        uint32_t w = 1;
        for (int d = 0; d < r + s; ++d) {
            mod_[d] = static_cast<uint8_t>(d < r ? 3 : 2);
            place_[d] = w;
            w *= mod_[d];
        }
        size = w;
        // The low part: the fewest low digits that make up at least the
        // square root of the group's size.
        int split = 0;
        low_ = 1;
        while (split < r + s && static_cast<uint64_t>(low_) * low_ < size) low_ *= mod_[split++];
        high_ = size / low_;
        addLow_.resize(static_cast<size_t>(low_) * low_);
        for (uint32_t a = 0; a < low_; ++a)
            for (uint32_t b = 0; b < low_; ++b) addLow_[a * low_ + b] = DigitSum(a, b, 0, split);
        addHigh_.resize(static_cast<size_t>(high_) * high_);
        for (uint32_t a = 0; a < high_; ++a)
            for (uint32_t b = 0; b < high_; ++b) addHigh_[a * high_ + b] = DigitSum(a, b, split, r + s) * low_;
    }

public:
    // Sums split into a low and a high part of the digits, each added by
    // its own table.
    uint32_t Add(uint32_t a, uint32_t b) const {
        return addLow_[(a % low_) * low_ + b % low_] + addHigh_[(a / low_) * high_ + b / low_];
    }
    uint32_t Image(const Space& sp, Word w) const {
        uint32_t image = 0;
        for (int k = 0; k < sp.n; ++k) image = Add(image, column[k][static_cast<size_t>(Digit(w, k))]);
        return image;
    }

    // The elements within the radius of 0: sums of at most the radius column
    // multiples of distinct coordinates, each once.
    std::vector<uint32_t> Offsets(const Space& sp) const {
        std::vector<uint32_t> offsets;
        offsets.reserve(sp.ball.size());
        for (const Change& c : sp.ball) {
            uint32_t o = 0;
            for (const uint8_t slot : c)
                if (slot != STAY) o = Add(o, column[slot / 3][slot % 3]);
            offsets.push_back(o);
        }
        std::sort(offsets.begin(), offsets.end());
        offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
        return offsets;
    }

    Graph Cayley(const std::vector<uint32_t>& offsets) const {
        Graph g;
        g.points = size;
        g.ball = static_cast<uint32_t>(offsets.size());
        g.table.reserve(static_cast<size_t>(g.points) * g.ball);
        std::vector<uint32_t> lowOf(offsets.size());
        std::vector<uint32_t> highOf(offsets.size());
        for (size_t j = 0; j < offsets.size(); ++j) {
            lowOf[j] = offsets[j] % low_;
            highOf[j] = offsets[j] / low_;
        }
        for (uint32_t p = 0; p < size; ++p) {
            const uint32_t* lows = &addLow_[static_cast<size_t>(p % low_) * low_];
            const uint32_t* highs = &addHigh_[static_cast<size_t>(p / low_) * high_];
            for (size_t j = 0; j < offsets.size(); ++j) g.table.push_back(lows[lowOf[j]] + highs[highOf[j]]);
        }
        return g;
    }

    // Every word of the space whose image is in the set.
    std::vector<Word> Preimage(const Space& sp, const std::vector<uint32_t>& set) const {
        std::vector<uint8_t> in(size, 0);
        for (const uint32_t e : set) in[e] = 1;
        // An odometer over the words, with the image of every tail of
        // coordinates kept, so that a step mostly adds one column.
        std::array<int, MAX_COORDS + 1> digit{};
        std::array<uint32_t, MAX_COORDS + 1> tail{};  // tail[k]: image of coordinates k .. n-1
        std::vector<Word> words;
        Word w = 0;
        for (;;) {
            if (in[tail[0]]) words.push_back(w);
            int k = 0;
            while (k < sp.n && digit[k] + 1 == sp.values[k]) {
                digit[k] = 0;
                w = WithDigit(w, k, 0);
                ++k;
            }
            if (k == sp.n) break;
            ++digit[k];
            w = WithDigit(w, k, digit[k]);
            for (int j = k; j >= 0; --j) tail[j] = Add(tail[j + 1], column[j][static_cast<size_t>(digit[j])]);
        }
        return words;
    }

private:
    std::array<uint8_t, MAX_COORDS> mod_{};
    std::array<uint32_t, MAX_COORDS> place_{};
    uint32_t low_ = 1;
    uint32_t high_ = 1;
    std::vector<uint32_t> addLow_;
    std::vector<uint32_t> addHigh_;

    // The digit-wise sum of digits from .. to - 1, a and b numbered from
    // digit from on.
    uint32_t DigitSum(uint32_t a, uint32_t b, int from, int to) const {
        uint32_t sum = 0;
        uint32_t place = 1;
        for (int d = from; d < to; ++d) {
            sum += ((a % mod_[d] + b % mod_[d]) % mod_[d]) * place;
            place *= mod_[d];
            a /= mod_[d];
            b /= mod_[d];
        }
        return sum;
    }

    static uint32_t Power(uint32_t base, int e) {
        uint32_t p = 1;
        for (int i = 0; i < e; ++i) p *= base;
        return p;
    }
    // The column or its double, whichever is smaller: the two span the same
    // line, and a second column on the line adds little to a ball.
    uint32_t Normal(uint32_t c) const { return std::min(c, Add(c, c)); }
};

// ---------------------------------------------------------------- greedy

// Plain greedy on any balls: the point whose ball holds most uncovered
// points, until all are covered. Gains only fall, so the buckets are kept
// lazily: a point found in a bucket above its gain is moved down when it
// comes up. Equal gains are taken in a fixed order: the lowest point first
// until points start to move between buckets.
template <class Balls>
std::vector<uint32_t> Greedy(uint32_t points, uint32_t ball, const Balls& forBall) {
    std::vector<uint32_t> gain(points, ball);
    std::vector<uint8_t> covered(points, 0);
    std::vector<std::vector<uint32_t>> bucket(ball + 1);
    bucket[ball].reserve(points);
    for (uint32_t p = points; p-- > 0;) bucket[ball].push_back(p);
    uint64_t left = points;
    uint32_t top = ball;
    std::vector<uint32_t> chosen;
    while (left > 0) {
        while (bucket[top].empty()) --top;
        const uint32_t p = bucket[top].back();
        bucket[top].pop_back();
        if (gain[p] != top) {
            bucket[gain[p]].push_back(p);
            continue;
        }
        chosen.push_back(p);
        forBall(p, [&](uint32_t x) {
            if (covered[x]) return;
            covered[x] = 1;
            --left;
            forBall(x, [&gain](uint32_t y) { --gain[y]; });
        });
    }
    return chosen;
}

std::vector<uint32_t> GraphGreedy(const Graph& g) {
    return Greedy(g.points, g.ball, [&g](uint32_t p, auto&& f) {
        const uint32_t* b = g.Ball(p);
        for (uint32_t k = 0; k < g.ball; ++k) f(b[k]);
    });
}

// ---------------------------------------------------------------- search

// The local search for a covering code of the graph: a set of points whose
// balls reach every point (a dominating set).
class CoveringSearch {
public:
    CoveringSearch(const Graph& graph, uint64_t seed)
        : g_(graph),
          rng_{seed},
          count_(graph.points, 0),
          coverers_(graph.points, 0),
          weight_(graph.points, 1),
          score_(graph.points, static_cast<int64_t>(graph.ball)),
          member_(graph.points, -1),
          where_(graph.points, -1),
          moved_(graph.points, 0) {
        uncovered_.reserve(graph.points);
        for (uint32_t p = 0; p < graph.points; ++p) MarkUncovered(p);
    }

    uint64_t spent = 0;

    void Load(const std::vector<uint32_t>& set) {
        for (const uint32_t p : set)
            if (member_[p] < 0) Add(p);
        // A start that does not dominate is completed greedily.
        while (!uncovered_.empty()) Add(BestNear(uncovered_.front()));
    }

    // Searches until the effort is spent or the set is down to floor
    // points; returns the smallest dominating set seen.
    std::vector<uint32_t> Descend(uint64_t effort, uint64_t floor) {
        std::vector<uint32_t> best = members_;
        while (spent < effort) {
            if (uncovered_.empty()) {
                if (members_.size() < best.size()) best = members_;
                if (members_.size() <= floor || members_.size() <= 1) break;
                Remove(Cheapest(members_.size()));
                continue;
            }
            ++step_;
            Remove(Cheapest(SAMPLE));
            const uint32_t u = uncovered_[rng_.BelowByProduct(uncovered_.size())];
            const uint32_t p = BestNear(u);
            Add(p);
            lastAdded_ = p;
            for (const uint32_t x : uncovered_) {
                ++weight_[x];
                const uint32_t* b = g_.Ball(x);
                for (uint32_t k = 0; k < g_.ball; ++k) ++score_[b[k]];
            }
            spent += uncovered_.size() * g_.ball;
        }
        return best;
    }

private:
    static constexpr size_t SAMPLE = 50;

    const Graph& g_;
    SplitMix64 rng_;
    std::vector<uint16_t> count_;     // members within the radius
    std::vector<uint32_t> coverers_;  // xor of (member + 1) over them: the one member when count is 1
    std::vector<uint32_t> weight_;
    // Outside the set: the weight of the uncovered points its ball would
    // cover. In the set: the weight only it covers.
    std::vector<int64_t> score_;
    std::vector<int32_t> member_;  // place in members_, or -1
    std::vector<uint32_t> uncovered_;
    std::vector<int32_t> where_;   // place in uncovered_, or -1
    std::vector<uint32_t> moved_;  // the step a point last came in or went out
    std::vector<uint32_t> members_;
    uint32_t step_ = 2;
    uint32_t lastAdded_ = UINT32_MAX;

    void MarkUncovered(uint32_t p) {
        where_[p] = static_cast<int32_t>(uncovered_.size());
        uncovered_.push_back(p);
    }
    void MarkCovered(uint32_t p) {
        const int32_t i = where_[p];
        const uint32_t last = uncovered_.back();
        uncovered_[static_cast<size_t>(i)] = last;
        where_[last] = i;
        uncovered_.pop_back();
        where_[p] = -1;
    }

    // Point x comes to be covered (delta < 0) or uncovered: the points
    // outside the set around it gain or lose its weight.
    void Around(uint32_t x, int64_t delta) {
        const uint32_t* b = g_.Ball(x);
        for (uint32_t k = 0; k < g_.ball; ++k)
            if (member_[b[k]] < 0) score_[b[k]] += delta;
        spent += g_.ball;
    }

    void Add(uint32_t p) {
        member_[p] = static_cast<int32_t>(members_.size());
        members_.push_back(p);
        int64_t own = 0;
        const uint32_t* b = g_.Ball(p);
        for (uint32_t k = 0; k < g_.ball; ++k) {
            const uint32_t x = b[k];
            const uint16_t before = count_[x]++;
            if (before == 0) {
                MarkCovered(x);
                Around(x, -static_cast<int64_t>(weight_[x]));
                own += weight_[x];
            } else if (before == 1) {
                score_[coverers_[x] - 1] -= weight_[x];  // no longer the only one
            }
            coverers_[x] ^= p + 1;
        }
        score_[p] = own;
        spent += g_.ball;
        moved_[p] = step_;
    }

    void Remove(size_t i) {
        const uint32_t p = members_[i];
        member_[p] = -1;
        members_[i] = members_.back();
        if (i + 1 < members_.size()) member_[members_[i]] = static_cast<int32_t>(i);
        members_.pop_back();
        int64_t gain = 0;
        const uint32_t* b = g_.Ball(p);
        for (uint32_t k = 0; k < g_.ball; ++k) {
            const uint32_t x = b[k];
            coverers_[x] ^= p + 1;
            const uint16_t after = --count_[x];
            if (after == 0) {
                MarkUncovered(x);
                Around(x, weight_[x]);
                gain += weight_[x];
            } else if (after == 1) {
                score_[coverers_[x] - 1] += weight_[x];  // now the only one
            }
        }
        score_[p] = gain;
        spent += g_.ball;
        moved_[p] = step_;
    }

    // The member, of a sample (all when the sample is as large), whose loss
    // weighs least; never the one just added.
    size_t Cheapest(size_t sample) {
        const size_t n = members_.size();
        size_t pick = 0;
        int64_t least = INT64_MAX;
        const bool all = sample >= n;
        const size_t tries = all ? n : sample;
        for (size_t t = 0; t < tries; ++t) {
            const size_t i = all ? t : rng_.BelowByProduct(n);
            const uint32_t p = members_[i];
            if (p == lastAdded_ && n > 1) continue;
            if (score_[p] < least) {
                least = score_[p];
                pick = i;
            }
        }
        spent += tries;
        return pick;
    }

    // The point near u whose gain weighs most, of those that did not move
    // this step; equal gains are chosen between at random.
    uint32_t BestNear(uint32_t u) {
        const uint32_t* b = g_.Ball(u);
        int64_t best = INT64_MIN;
        uint32_t pick = u;
        uint32_t ties = 0;
        for (uint32_t k = 0; k < g_.ball; ++k) {
            const uint32_t p = b[k];
            if (member_[p] >= 0 || moved_[p] == step_) continue;
            const int64_t gain = score_[p];
            if (gain > best) {
                best = gain;
                ties = 0;
            }
            if (gain == best && rng_.BelowByProduct(++ties) == 0) pick = p;
        }
        spent += g_.ball;
        return pick;
    }
};

uint64_t Ceil(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// ---------------------------------------------------------------- known codes

// The ternary Golay code [11, 6, 5], perfect with radius 2: the cyclic code
// generated by the first monic degree-5 factor of x^11 - 1 over GF(3).
std::vector<Word> GolayCode() {
    using Poly = std::array<int, 12>;
    const auto divides = [](const Poly& g) {
        Poly a{};
        a[0] = 2;  // x^11 - 1
        a[11] = 1;
        for (int d = 11; d >= 5; --d) {
            const int c = a[static_cast<size_t>(d)] % 3;
            for (int k = 0; k <= 5; ++k) {
                const int at = d - 5 + k;
                int& x = a[static_cast<size_t>(at)];
                x = ((x - c * g[static_cast<size_t>(k)]) % 3 + 3) % 3;
            }
        }
        return std::all_of(a.begin(), a.begin() + 5, [](int v) { return v == 0; });
    };
    Poly g{};
    for (int c = 0; c < 243; ++c) {
        Poly cand{};
        for (int i = 0, x = c; i < 5; ++i, x /= 3) cand[static_cast<size_t>(i)] = x % 3;
        cand[5] = 1;
        if (cand[0] != 0 && divides(cand)) {
            g = cand;
            break;
        }
    }
    std::vector<Word> code;
    for (int m = 0; m < 729; ++m) {
        std::array<int, 11> digits{};
        for (int i = 0, x = m; i < 6; ++i, x /= 3)
            for (int k = 0, at = i; k <= 5; ++k, ++at)
                digits[static_cast<size_t>(at)] += (x % 3) * g[static_cast<size_t>(k)];
        Word w = 0;
        for (int i = 0; i < 11; ++i) w |= static_cast<Word>(digits[static_cast<size_t>(i)] % 3) << (2 * i);
        code.push_back(w);
    }
    return code;
}

// The extended ternary Golay code [12, 6, 6], whose covering radius is 3:
// each word of the Golay code with a check sign making the sum 0 modulo 3.
std::vector<Word> ExtendedGolayCode() {
    std::vector<Word> code = GolayCode();
    for (Word& w : code) {
        int sum = 0;
        for (int k = 0; k < 11; ++k) sum += Digit(w, k);
        w |= static_cast<Word>((3 - sum % 3) % 3) << 22;
    }
    return code;
}

// True when the code covers the space: every ball marked.
bool Covers(const Shape& shape, const std::vector<Word>& code) {
    const Space sp(shape);
    std::vector<uint8_t> near(sp.size, 0);
    for (const Word w : code) {
        if (sp.Index(w) >= sp.size || sp.WordAt(sp.Index(w)) != w) return false;  // not a word of the space
        sp.ForBall(sp.Index(w), [&near](uint32_t x) { near[x] = 1; });
    }
    return std::all_of(near.begin(), near.end(), [](uint8_t v) { return v != 0; });
}

// ---------------------------------------------------------------- constructions

constexpr uint64_t SMALL_SPACE = 729;  // searched outright when a product needs it
constexpr int QUOTIENT_GROUPS = 8;     // groups tried for the matrix method
constexpr uint64_t SMALL_QUOTIENT = 2187;
constexpr uint64_t QUOTIENT_EFFORT = 1500;  // work per ball entry a quotient search can use

class Planner {
public:
    explicit Planner(const std::vector<KnownCode>& known) {
        for (const KnownCode& k : known)
            if (k.shape.fulls >= 0 && k.shape.halves >= 0 && k.shape.fulls + k.shape.halves <= MAX_COORDS &&
                k.shape.radius >= 1 && k.shape.radius <= MAX_RADIUS && Covers(k.shape, k.words))
                Offer(k.shape, k.words);
        Offer({11, 0, 2}, GolayCode());
        Offer({12, 0, 3}, ExtendedGolayCode());
    }

    uint64_t spent = 0;

    // The smallest size the constructions reach for a shape.
    uint64_t Size(const Shape& s) { return Get(s).size; }

    std::vector<Word> Code(const Shape& s) {
        const Plan& plan = Get(s);
        switch (plan.kind) {
            case ONE: return {0};
            case WHOLE: {
                const Space sp(s);
                std::vector<Word> code;
                for (uint32_t p = 0; p < sp.size; ++p) code.push_back(sp.WordAt(p));
                return code;
            }
            case KNOWN: return plan.code;
            case COLLAPSED: {
                // The last full coordinate read as the first half one: its
                // third value becomes 0, which still covers.
                std::vector<Word> code = Code({s.fulls + 1, s.halves - 1, s.radius});
                for (Word& w : code)
                    if (Digit(w, s.fulls) == 2) w = WithDigit(w, s.fulls, 0);
                std::sort(code.begin(), code.end());
                code.erase(std::unique(code.begin(), code.end()), code.end());
                return code;
            }
            case PRODUCT: {
                const Shape a = plan.first;
                const Shape b{s.fulls - a.fulls, s.halves - a.halves, s.radius - a.radius};
                const std::vector<Word> ca = Code(a);
                const std::vector<Word> cb = Code(b);
                std::vector<Word> code;
                code.reserve(ca.size() * cb.size());
                for (const Word x : ca)
                    for (const Word y : cb) code.push_back(Join(x, a, y, b));
                return code;
            }
        }
        return {};
    }

private:
    enum Kind { ONE, WHOLE, KNOWN, COLLAPSED, PRODUCT };
    struct Plan {
        uint64_t size = UINT64_MAX;
        Kind kind = ONE;
        Shape first;             // PRODUCT: the first factor
        std::vector<Word> code;  // KNOWN
    };
    using Key = std::tuple<int, int, int>;
    std::map<Key, Plan> plans_;
    std::map<Key, std::vector<Word>> offered_;

    static Key KeyOf(const Shape& s) { return {s.fulls, s.halves, s.radius}; }

    void Offer(const Shape& s, std::vector<Word> code) {
        std::vector<Word>& kept = offered_[KeyOf(s)];
        if (kept.empty() || code.size() < kept.size()) kept = std::move(code);
    }

    // Word x of shape a and word y of shape b as one word: the full
    // coordinates of a, those of b, the half ones of a, those of b.
    static Word Join(Word x, const Shape& a, Word y, const Shape& b) {
        const auto mask = [](int coords) { return (Word{1} << (2 * coords)) - 1; };
        const int fulls = a.fulls + b.fulls;
        Word w = (x & mask(a.fulls)) | ((y & mask(b.fulls)) << (2 * a.fulls));
        w |= (x >> (2 * a.fulls)) << (2 * fulls);
        w |= (y >> (2 * b.fulls)) << (2 * (fulls + a.halves));
        return w;
    }

    const Plan& Get(const Shape& s) {
        const auto found = plans_.find(KeyOf(s));
        if (found != plans_.end()) return found->second;
        Plan plan = Make(s);
        return plans_.emplace(KeyOf(s), std::move(plan)).first->second;
    }

    Plan Make(const Shape& s) {
        Plan plan;
        const int n = s.fulls + s.halves;
        if (s.radius >= n) {
            plan.size = 1;
            return plan;
        }
        if (s.radius == 0) {
            plan.size = SpaceSize(s);
            plan.kind = WHOLE;
            return plan;
        }
        const auto offered = offered_.find(KeyOf(s));
        if (offered != offered_.end()) {
            plan.size = offered->second.size();
            plan.kind = KNOWN;
            plan.code = offered->second;
        }
        const auto consider = [&plan](uint64_t size, Kind kind, Shape first = {}) {
            if (size < plan.size) {
                plan.size = size;
                plan.kind = kind;
                plan.first = first;
            }
        };
        if (s.halves > 0) consider(Size({s.fulls + 1, s.halves - 1, s.radius}), COLLAPSED);
        // Products with a small first factor; every split of the radius.
        for (int f = 0; f <= s.fulls; ++f)
            for (int h = 0; h <= s.halves; ++h) {
                if (f + h == 0 || f + h == n || SpaceSize({f, h, 0}) > SMALL_SPACE) continue;
                for (int r = 0; r <= s.radius; ++r) {
                    const uint64_t a = Size({f, h, r});
                    const uint64_t b = Size({s.fulls - f, s.halves - h, s.radius - r});
                    if (a < UINT64_MAX && b < UINT64_MAX) consider(a * b, PRODUCT, {f, h, r});
                }
            }
        if (SpaceSize(s) <= SMALL_SPACE) {
            // Small enough to search outright, from the best start at hand.
            const Space sp(s);
            const Graph g = SpaceGraph(sp);
            std::vector<uint32_t> start = GraphGreedy(g);
            if (plan.size < start.size()) {
                plans_[KeyOf(s)] = plan;  // for Code while it is being made
                start.clear();
                for (const Word w : Code(s)) start.push_back(sp.Index(w));
                plans_.erase(KeyOf(s));
            }
            const uint64_t effort = std::clamp<uint64_t>(uint64_t{30} * g.points * g.ball, 30'000, 300'000);
            CoveringSearch search(g, 0x5EED0000u + g.points * 16u + static_cast<uint32_t>(s.radius));
            search.Load(start);
            const std::vector<uint32_t> found = search.Descend(effort, Ceil(g.points, g.ball));
            spent += search.spent;
            if (found.size() < plan.size) {
                plan.size = found.size();
                plan.kind = KNOWN;
                plan.code.clear();
                for (const uint32_t p : found) plan.code.push_back(sp.WordAt(p));
            }
        }
        return plan;
    }
};

// ---------------------------------------------------------------- the runs

// One independent search; the runs of a build are made on up to two threads
// and compared in their own order.
struct Run {
    enum Kind { DIRECT, QUOTIENT } kind = DIRECT;
    int r = 0;  // QUOTIENT: the group Z3^r x Z2^s, the map drawn with seed
    int s = 0;
    uint64_t seed = 0;
    uint64_t effort = 0;
    // The result: the size of the code and what gives its words.
    uint64_t size = UINT64_MAX;
    std::vector<uint32_t> set;
    uint64_t spent = 0;
};

void Execute(const Shape& shape, const Space& sp, const std::vector<Word>& start, Run& run) {
    if (run.kind == Run::DIRECT) {
        const Graph g = SpaceGraph(sp);
        std::vector<uint32_t> from;
        from.reserve(start.size());
        for (const Word w : start) from.push_back(sp.Index(w));
        CoveringSearch search(g, run.seed);
        search.Load(from);
        run.set = search.Descend(run.effort, SphereBound(shape));
        run.spent = search.spent;
        run.size = run.set.size();
        return;
    }
    const Quotient q(sp, run.r, run.s, run.seed);
    const Graph g = q.Cayley(q.Offsets(sp));
    CoveringSearch search(g, run.seed ^ 0xA5A5u);
    search.Load(GraphGreedy(g));
    run.set = search.Descend(run.effort, Ceil(g.points, g.ball));
    run.spent = search.spent;
    run.size = run.set.size() * (sp.size / q.size);
}

// Memory that runs out in a run, on either thread, is reported to the caller
// as std::bad_alloc once both threads are done: never a code that depends on
// how much memory there was.
void ExecuteAll(const Shape& shape, const Space& sp, const std::vector<Word>& start, std::vector<Run>& runs) {
    std::atomic<size_t> next{0};
    std::atomic<bool> shortOfMemory{false};
    const auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < runs.size();) {
            try {
                Execute(shape, sp, start, runs[i]);
            } catch (const std::bad_alloc&) {
                shortOfMemory = true;
            }
        }
    };
    std::thread helper;
    if (runs.size() > 1) {
        // A system that gives no second thread leaves all runs to this one.
        try {
            helper = std::thread(work);
        } catch (const std::system_error&) {}
    }
    work();
    if (helper.joinable()) helper.join();
    if (shortOfMemory) throw std::bad_alloc();
}

}  // namespace

uint64_t SpaceSize(const Shape& shape) {
    uint64_t size = 1;
    for (int k = 0; k < shape.fulls; ++k) size *= 3;
    for (int k = 0; k < shape.halves; ++k) size *= 2;
    return size;
}

uint64_t BallSize(const Shape& shape) {
    uint64_t total = 0;
    for (int d = 0; d <= shape.radius; ++d)
        for (int f = 0; f <= d; ++f) total += (Binomial(shape.fulls, f) << f) * Binomial(shape.halves, d - f);
    return total;
}

// A ball holds its centre at least, whatever the radius.
uint64_t SphereBound(const Shape& shape) { return Ceil(SpaceSize(shape), std::max<uint64_t>(BallSize(shape), 1)); }

std::vector<Word> GreedyCover(const Shape& shape) {
    const Space sp(shape);
    const std::vector<uint32_t> chosen =
        Greedy(sp.size, static_cast<uint32_t>(sp.ball.size()), [&sp](uint32_t p, auto&& f) { sp.ForBall(p, f); });
    std::vector<Word> code;
    code.reserve(chosen.size());
    for (const uint32_t p : chosen) code.push_back(sp.WordAt(p));
    return code;
}

uint64_t DefaultEffort(const Shape& shape) {
    const uint64_t work = SpaceSize(shape) * BallSize(shape);
    return std::clamp<uint64_t>(work * 8000, 20'000'000, 1'200'000'000);
}

std::vector<Word> BuildCover(const Shape& shape, uint64_t effort, uint64_t limit, const std::vector<KnownCode>& known,
                             BuildReport* report) {
    BuildReport local;
    BuildReport& rep = report != nullptr ? *report : local;
    rep = BuildReport{};
    if (shape.radius >= shape.fulls + shape.halves) {
        rep.startRows = 1;
        return {0};
    }
    if (shape.radius > MAX_RADIUS || shape.radius < 0) return {};
    const Space sp(shape);
    const uint64_t ball = sp.ball.size();
    const uint64_t bound = SphereBound(shape);

    // The constructions first: their code, or greedy's where that is smaller.
    Planner planner(known);
    std::vector<Word> best;
    if (planner.Size(shape) <= std::max<uint64_t>(4 * limit, 4096)) best = planner.Code(shape);
    rep.spent += planner.spent;
    if (static_cast<uint64_t>(sp.size) * ball <= GRAPH_ENTRIES) {
        std::vector<Word> greedy = GreedyCover(shape);
        if (best.empty() || greedy.size() < best.size()) best = std::move(greedy);
    }
    rep.startRows = best.size();
    if ((!best.empty() && best.size() <= bound) || effort == 0)
        return !best.empty() && best.size() <= limit ? best : std::vector<Word>{};

    // Then the searches: on the space itself where it fits, and on the
    // largest quotients that fit, two maps each.
    std::vector<Run> runs;
    if (static_cast<uint64_t>(sp.size) * ball <= GRAPH_ENTRIES)
        runs.push_back(Run{Run::DIRECT, 0, 0, 0xC0FFEEu, 0, UINT64_MAX, {}, 0});
    if (sp.size > SMALL_SPACE) {
        // The three largest groups, whose codes come in the finest steps,
        // and the small ones, which are searched in no time; two maps each.
        struct Group {
            int r, s;
            uint64_t size, need;
        };
        std::vector<Group> groups;
        for (int r = 0; r <= shape.fulls; ++r)
            for (int s = 0; s <= shape.halves; ++s) {
                const uint64_t size = SpaceSize({r, s, 0});
                const uint64_t entries = size * std::min<uint64_t>(size, ball);
                if (size < 27 || size * 2 > sp.size || entries > GRAPH_ENTRIES) continue;
                groups.push_back({r, s, size, entries * QUOTIENT_EFFORT});
            }
        std::sort(groups.begin(), groups.end(),
                  [](const Group& a, const Group& b) { return a.size != b.size ? a.size > b.size : a.r > b.r; });
        int taken = 0;
        for (size_t i = 0; i < groups.size() && taken < QUOTIENT_GROUPS; ++i) {
            if (i >= 3 && groups[i].size > SMALL_QUOTIENT) continue;
            ++taken;
            // Small groups are quick to search: more maps are tried there.
            const uint64_t maps = groups[i].size <= SMALL_QUOTIENT ? 4 : 2;
            for (uint64_t t = 0; t < maps; ++t)
                runs.push_back(Run{Run::QUOTIENT,
                                   groups[i].r,
                                   groups[i].s,
                                   0x9E3779B9u * (t + 1) + static_cast<uint64_t>(groups[i].r * 16 + groups[i].s),
                                   groups[i].need,
                                   UINT64_MAX,
                                   {},
                                   0});
        }
    }
    // Half the effort to the quotients, none getting more than it can use,
    // and the rest to the search on the space.
    const bool direct = !runs.empty() && runs[0].kind == Run::DIRECT;
    const uint64_t quotients = runs.size() - (direct ? 1 : 0);
    uint64_t left = effort;
    for (Run& run : runs) {
        if (run.kind != Run::QUOTIENT) continue;
        run.effort = std::min(run.effort, (direct ? effort / 2 : effort) / quotients);
        left -= run.effort;
    }
    if (direct) runs[0].effort = left;
    ExecuteAll(shape, sp, best, runs);

    const Run* winner = nullptr;
    for (const Run& run : runs) {
        rep.spent += run.spent;
        if (run.size < (winner != nullptr ? winner->size : best.empty() ? UINT64_MAX : best.size())) winner = &run;
    }
    if (winner != nullptr) {
        if (winner->kind == Run::DIRECT) {
            best.clear();
            for (const uint32_t p : winner->set) best.push_back(sp.WordAt(p));
        } else {
            best = Quotient(sp, winner->r, winner->s, winner->seed).Preimage(sp, winner->set);
        }
    }
    if (best.empty() || best.size() > limit) return {};
    return best;
}

std::vector<Word> MatrixCover(const Shape& shape, int r, int s, const std::vector<uint32_t>& columns, uint64_t effort,
                              uint64_t seed, uint64_t floor) {
    if (shape.radius < 1 || shape.radius > MAX_RADIUS || r < 0 || s < 0 || r > shape.fulls || s > shape.halves ||
        columns.size() != static_cast<size_t>(shape.fulls) + static_cast<size_t>(shape.halves))
        return {};
    const Space sp(shape);
    const Quotient q(sp, r, s, columns);
    const Graph g = q.Cayley(q.Offsets(sp));
    CoveringSearch search(g, seed);
    search.Load(GraphGreedy(g));
    const std::vector<uint32_t> set = search.Descend(effort, std::max<uint64_t>(floor, Ceil(g.points, g.ball)));
    return q.Preimage(sp, set);
}

bool IsCover(const Shape& shape, const std::vector<Word>& code) {
    const Space sp(shape);
    for (uint32_t p = 0; p < sp.size; ++p) {
        const Word x = sp.WordAt(p);
        if (std::none_of(code.begin(), code.end(), [&](Word w) { return Distance(w, x) <= shape.radius; }))
            return false;
    }
    return true;
}

}  // namespace cover

}  // namespace correct
