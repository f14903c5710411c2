// mkrtables -- builds the reduced-system tables rtable.7 .. rtable.11.
//
// Build and run (writes data/rtable.7 .. data/rtable.11 and their lines of
// data/manifest):
//
//   cmake --build build-dev --target mkrtables && build-dev/mkrtables data
//
// The test data_rtables (ctest -R data_rtables, in scripts/test's unit lane)
// makes them again and holds them and their lines against data/.
//
// A reduced system over R fully hedged matches plays a fixed selection of the
// 3^R sign combinations of those matches.  rtable.R stores that selection with
// no header: one row after the other, each row R signs, each sign a 16-bit
// little-endian signed value (0 = "1", 1 = "X", 2 = "2").
//
//   R   rows  system      construction
//   7     36  R 7-0-36    covering search directly on the 3^7 words
//   8     81  R 8-0-81    product of two ternary Hamming codes [4,2,3]
//   9    222  R 9-0-222   74 cosets of the 1-dimensional code spanned by
//                         (2,2,0,0,0,0,0,0,1); the syndromes come from the
//                         covering search in GF(3)^8
//   10   567  R 10-0-567  7 cosets of a linear [10,4] code with syndromes
//                         {0, +-u1, +-u2, +-u3}; the 6x10 parity-check matrix
//                         and u1..u3 come from a weighted local search
//   11   729  R 11-0-729  the perfect ternary Golay code [11,6,5]
//
// The covering search is a weighted tabu search: uncovered outcomes gain
// weight every step, and each step moves one row so that it covers a random
// uncovered outcome at the least weighted loss.  Once a covering is found, an
// annealing pass moves rows to raise the 12-right share without giving up the
// covering.
//
// Every table has covering radius 2: each of the 3^R outcomes is within
// Hamming distance 2 of some row, so with all single signs right the system
// always holds at least 11 right.  Among such tables the searches prefer ones
// where many outcomes are within distance 1 of a row (12 right).
//
// Everything is deterministic (own RNG, fixed seeds, no clock).  Each table is
// verified exhaustively before it is written; the program exits non-zero if a
// table fails.
//
// The program takes a table only when it is exactly these bytes: it checks the
// size and the CRC-32 that this tool records for each table in data/manifest
// (tools/manifest.h), which the build reads (ReducedTableChecksum in
// correct/rtable.cpp).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "manifest.h"

namespace {

// ---------------------------------------------------------------- random

// splitmix64: small, fast and identical on every platform.
struct Rng {
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n).
    int Below(int n) { return int(((Next() >> 32) * std::uint64_t(n)) >> 32); }
    // Uniform in [0, 1).
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
};

// ---------------------------------------------------------------- words

// Words of length r over {0,1,2} are numbered base 3, sign i having weight 3^i.
struct Space {
    int r = 0;
    int n = 0;  // 3^r
    std::array<int, 12> pow3{};
    std::vector<std::uint8_t> dig;  // dig[w * r + i] = sign i of word w

    explicit Space(int length) : r(length) {
        pow3[0] = 1;
        for (int i = 1; i < 12; ++i) pow3[i] = pow3[i - 1] * 3;
        n = pow3[r];
        dig.resize(std::size_t(n) * r);
        for (int w = 0; w < n; ++w)
            for (int i = 0, x = w; i < r; ++i, x /= 3) dig[std::size_t(w) * r + i] = std::uint8_t(x % 3);
    }
    int Digit(int w, int i) const { return dig[std::size_t(w) * r + i]; }
    int With(int w, int i, int v) const { return w + (v - Digit(w, i)) * pow3[i]; }
    int Ball1Size() const { return 1 + 2 * r; }
    int Ball2Size() const { return 1 + 2 * r + 2 * r * (r - 1); }

    // Words within distance 2 of w: w itself first, then the 2R words at
    // distance 1, then the words at distance 2.
    void Ball(int w, int* out) const {
        int k = 0;
        out[k++] = w;
        for (int i = 0; i < r; ++i)
            for (int a = 1; a <= 2; ++a) out[k++] = With(w, i, (Digit(w, i) + a) % 3);
        for (int i = 0; i < r; ++i)
            for (int a = 1; a <= 2; ++a) {
                int u = With(w, i, (Digit(w, i) + a) % 3);
                for (int j = i + 1; j < r; ++j)
                    for (int b = 1; b <= 2; ++b) out[k++] = With(u, j, (Digit(u, j) + b) % 3);
            }
    }
    int Distance(int a, int b) const {
        int d = 0;
        for (int i = 0; i < r; ++i) d += Digit(a, i) != Digit(b, i);
        return d;
    }
};

// ---------------------------------------------------------------- verification

struct Report {
    bool ok = false;
    long long within1 = 0;  // outcomes within distance 1 of some row
    std::string error;
};

Report Verify(const Space& sp, const std::vector<int>& rows, int expectedRows) {
    Report rep;
    if (int(rows.size()) != expectedRows) {
        rep.error = "row count " + std::to_string(rows.size());
        return rep;
    }
    std::vector<std::uint8_t> seen(sp.n, 0);
    for (int w : rows) {
        if (w < 0 || w >= sp.n) {
            rep.error = "row out of range";
            return rep;
        }
        if (seen[w]++) {
            rep.error = "duplicate row";
            return rep;
        }
    }
    // best[w] = distance from w to the nearest row, capped at 3.
    std::vector<std::uint8_t> best(sp.n, 3);
    std::vector<int> b(sp.Ball2Size());
    for (int w : rows) {
        sp.Ball(w, b.data());
        for (int k = 0; k < sp.Ball2Size(); ++k) {
            std::uint8_t d = k == 0 ? 0 : k < sp.Ball1Size() ? 1 : 2;
            if (d < best[b[k]]) best[b[k]] = d;
        }
    }
    for (int w = 0; w < sp.n; ++w) {
        if (best[w] > 2) {
            rep.error = "outcome not within distance 2";
            return rep;
        }
        if (best[w] <= 1) ++rep.within1;
    }
    // Cross-check the ball enumeration against a plain distance computation
    // for a sample of outcomes.
    for (int w = 0; w < sp.n; w += 97) {
        int d = 99;
        for (int r : rows) d = std::min(d, sp.Distance(w, r));
        if (std::min(d, 3) != best[w]) {
            rep.error = "ball enumeration mismatch";
            return rep;
        }
    }
    rep.ok = true;
    return rep;
}

// ---------------------------------------------------------------- R = 11

// Polynomials over GF(3) as coefficient vectors, lowest degree first.
using Poly = std::vector<int>;

Poly PolyMod(Poly a, const Poly& m) {
    int dm = int(m.size()) - 1;  // m is monic
    for (int d = int(a.size()) - 1; d >= dm; --d) {
        int c = a[d] % 3;
        if (c == 0) continue;
        for (int k = 0; k <= dm; ++k) a[d - dm + k] = ((a[d - dm + k] - c * m[k]) % 3 + 3) % 3;
    }
    a.resize(std::max(dm, 1));
    return a;
}

// The ternary Golay code is the cyclic code of length 11 generated by a monic
// degree-5 factor of x^11 - 1 over GF(3).  Find the first such factor and
// take all multiples m(x) g(x) with deg m < 6.
std::vector<int> Golay(const Space& sp) {
    Poly x11(12, 0);
    x11[0] = 2;  // -1
    x11[11] = 1;
    Poly g;
    for (int c = 0; c < 243 && g.empty(); ++c) {
        Poly cand(6);
        for (int i = 0, x = c; i < 5; ++i, x /= 3) cand[i] = x % 3;
        cand[5] = 1;
        if (cand[0] == 0) continue;
        Poly r = PolyMod(x11, cand);
        if (std::all_of(r.begin(), r.end(), [](int v) { return v == 0; })) g = cand;
    }
    std::vector<int> rows;
    for (int m = 0; m < 729; ++m) {
        std::array<int, 11> word{};
        for (int i = 0, x = m; i < 6; ++i, x /= 3)
            for (int k = 0; k <= 5; ++k) word[i + k] += (x % 3) * g[k];
        int w = 0;
        for (int i = 0; i < 11; ++i) w += (word[i] % 3) * sp.pow3[i];
        rows.push_back(w);
    }
    return rows;
}

// ---------------------------------------------------------------- R = 8

// Product of two ternary Hamming codes of length 4 (9 words each, perfect with
// radius 1): a word differing from every row in 3 or more places would have to
// be at distance 2 or more from the Hamming code in one half.
std::vector<int> HammingProduct(const Space& sp) {
    const int g1[4] = {1, 0, 1, 1};
    const int g2[4] = {0, 1, 1, 2};
    std::vector<int> half;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            int w = 0;
            for (int i = 0; i < 4; ++i) w += ((a * g1[i] + b * g2[i]) % 3) * sp.pow3[i];
            half.push_back(w);
        }
    std::vector<int> rows;
    for (int lo : half)
        for (int hi : half) rows.push_back(lo + hi * sp.pow3[4]);
    return rows;
}

// ---------------------------------------------------------------- syndromes

// Elements of GF(3)^r are numbered base 3 like words.  A linear code with an
// r x n parity-check matrix H (columns h_i) splits F^n into 3^r cosets; the
// coset of word x is its syndrome Hx.  A union of cosets with syndromes S has
// covering radius 2 iff every syndrome is s + a*h_i + b*h_j for some s in S,
// i, j and a, b in GF(3), so coverings can be searched for among syndromes.
struct Syn {
    int r;
    int m;  // 3^r
    explicit Syn(int rr) : r(rr), m(1) {
        for (int i = 0; i < r; ++i) m *= 3;
    }
    int Add(int a, int b) const {
        int res = 0;
        for (int i = 0, p = 1; i < r; ++i, a /= 3, b /= 3, p *= 3) res += ((a % 3 + b % 3) % 3) * p;
        return res;
    }
    int Neg(int a) const { return Add(a, a); }
};

// All words of length n whose syndrome lies in the given set.
std::vector<int> WordsWithSyndromes(const Space& sp, const Syn& syn, const std::vector<int>& h,
                                    const std::vector<int>& syndromes) {
    std::vector<char> wanted(syn.m, 0);
    for (int s : syndromes) wanted[s] = 1;
    std::vector<int> twice(h.size());
    for (std::size_t i = 0; i < h.size(); ++i) twice[i] = syn.Neg(h[i]);
    std::vector<int> out;
    for (int w = 0; w < sp.n; ++w) {
        int s = 0;
        for (int i = 0; i < sp.r; ++i) {
            int d = sp.Digit(w, i);
            if (d) s = syn.Add(s, d == 1 ? h[i] : twice[i]);
        }
        if (wanted[s]) out.push_back(w);
    }
    return out;
}

// The Cayley graph of GF(3)^r with generators +-h_i: ball[p * B2 + k] lists p
// itself, then the points one generator away (k < B1), then those two away.
// With H the identity this is simply the word space with Hamming distance.
struct Graph {
    int m = 0, b1 = 0, b2 = 0;
    std::vector<int> ball;
};

Graph Cayley(const Syn& syn, const std::vector<int>& h) {
    std::vector<char> seen(syn.m, 0);
    std::vector<int> offsets;
    auto push = [&](int v) {
        if (!seen[v]) {
            seen[v] = 1;
            offsets.push_back(v);
        }
    };
    push(0);
    for (int c : h) {
        push(c);
        push(syn.Neg(c));
    }
    Graph g;
    g.b1 = int(offsets.size());
    for (int i = 1; i < g.b1; ++i)
        for (int j = 1; j < g.b1; ++j) push(syn.Add(offsets[i], offsets[j]));
    g.m = syn.m;
    g.b2 = int(offsets.size());
    g.ball.resize(std::size_t(g.m) * g.b2);
    for (int p = 0; p < g.m; ++p)
        for (int k = 0; k < g.b2; ++k) g.ball[std::size_t(p) * g.b2 + k] = syn.Add(p, offsets[k]);
    return g;
}

std::vector<int> UnitColumns(int r) {
    std::vector<int> h;
    for (int i = 0, p = 1; i < r; ++i, p *= 3) h.push_back(p);
    return h;
}

// ---------------------------------------------------------------- covering search

// Chooses m distinct points of a Cayley graph so that every point is within
// two steps of a chosen one.  cnt2[p] / cnt1[p] count the chosen points within
// two / one steps of p.
struct CoverSearch {
    const Graph& g;
    int m;
    Rng rng;
    std::vector<int> rows, rowAt, cnt1, cnt2;
    std::vector<int> uncovered, where;  // points with cnt2 == 0 (indexable set)
    std::vector<long long> weight;
    int within1 = 0;  // points with cnt1 > 0

    CoverSearch(const Graph& graph, int count, std::uint64_t seed) : g(graph), m(count), rng(seed) {}

    void Clear() {
        rows.clear();
        rowAt.assign(g.m, -1);
        cnt1.assign(g.m, 0);
        cnt2.assign(g.m, 0);
        uncovered.resize(g.m);
        where.resize(g.m);
        for (int p = 0; p < g.m; ++p) uncovered[p] = where[p] = p;
        within1 = 0;
    }
    void RandomStart() {
        Clear();
        while (int(rows.size()) < m) {
            int p = rng.Below(g.m);
            if (rowAt[p] < 0) Add(p);
        }
    }
    void Load(const std::vector<int>& pts) {
        Clear();
        for (int p : pts) Add(p);
    }
    void Add(int p) {
        rowAt[p] = int(rows.size());
        rows.push_back(p);
        Place(p);
    }

    const int* BallOf(int p) const { return &g.ball[std::size_t(p) * g.b2]; }
    void UnmarkUncovered(int p) {
        int i = where[p], last = uncovered.back();
        uncovered[i] = last;
        where[last] = i;
        uncovered.pop_back();
    }
    void MarkUncovered(int p) {
        where[p] = int(uncovered.size());
        uncovered.push_back(p);
    }
    void Place(int p) {
        const int* b = BallOf(p);
        for (int k = 0; k < g.b1; ++k)
            if (cnt1[b[k]]++ == 0) ++within1;
        for (int k = 0; k < g.b2; ++k)
            if (cnt2[b[k]]++ == 0) UnmarkUncovered(b[k]);
    }
    void Lift(int p) {
        const int* b = BallOf(p);
        for (int k = 0; k < g.b1; ++k)
            if (--cnt1[b[k]] == 0) --within1;
        for (int k = 0; k < g.b2; ++k)
            if (--cnt2[b[k]] == 0) MarkUncovered(b[k]);
    }
    void Move(int i, int to) {
        int from = rows[i];
        Lift(from);
        rowAt[from] = -1;
        Place(to);
        rowAt[to] = i;
        rows[i] = to;
    }

    // Weighted tabu search for a covering.  Each step takes a random uncovered
    // point u; the candidate moves shift a chosen point at distance 3 from u
    // one step so that it covers u.  The move with the smallest weighted loss
    // is made (a point vacated in the last tabuLen steps may not be reentered)
    // and then every point still uncovered gains weight, which drives the
    // search out of local minima.
    bool Cover(long long steps, int tabuLen) {
        weight.assign(g.m, 1);
        std::vector<long long> vacated(g.m, -(1LL << 40));
        struct Swap {
            int row, to;
        };
        std::vector<Swap> best;
        for (long long step = 0; step < steps; ++step) {
            if (uncovered.empty()) return true;
            int u = uncovered[rng.Below(int(uncovered.size()))];
            long long bestDelta = 1LL << 62;
            best.clear();
            const int* bu = BallOf(u);
            for (int k = g.b1; k < g.b2; ++k) {
                int to = bu[k];
                if (rowAt[to] >= 0 || vacated[to] + tabuLen > step) continue;
                const int* bt = BallOf(to);
                for (int a = 1; a < g.b1; ++a) {
                    int from = bt[a];
                    int i = rowAt[from];
                    if (i < 0) continue;
                    Lift(from);
                    long long loss = 0, gain = 0;
                    const int* bf = BallOf(from);
                    for (int q = 0; q < g.b2; ++q)
                        if (cnt2[bf[q]] == 0) loss += weight[bf[q]];
                    for (int q = 0; q < g.b2; ++q)
                        if (cnt2[bt[q]] == 0) gain += weight[bt[q]];
                    Place(from);
                    long long delta = loss - gain;
                    if (delta < bestDelta) {
                        bestDelta = delta;
                        best.clear();
                    }
                    if (delta == bestDelta) best.push_back({i, to});
                }
            }
            if (best.empty()) continue;
            Swap mv = best[rng.Below(int(best.size()))];
            vacated[rows[mv.row]] = step;
            Move(mv.row, mv.to);
            for (int p : uncovered) ++weight[p];
        }
        return uncovered.empty();
    }

    // Annealing on penalty * uncovered - within1: keeps the covering (the
    // penalty is large) while pushing up the number of points within one step
    // of a chosen point.  Returns the best covering seen.
    std::vector<int> Polish(long long iters, double t0, double t1, int penalty) {
        std::vector<int> best = rows;
        int bestWithin1 = uncovered.empty() ? within1 : -1;
        const int bound = std::min(g.m, m * g.b1);
        long long cur = (long long)penalty * (long long)uncovered.size() - within1;
        for (long long it = 0; it < iters && bestWithin1 < bound; ++it) {
            double temp = t0 * std::pow(t1 / t0, double(it) / double(iters));
            int i = rng.Below(m);
            int from = rows[i], to;
            int r = rng.Below(16);
            if (r == 0)
                to = rng.Below(g.m);
            else if (r < 6)
                to = BallOf(from)[1 + rng.Below(g.b1 - 1)];
            else
                to = BallOf(from)[g.b1 + rng.Below(g.b2 - g.b1)];
            if (rowAt[to] >= 0) continue;
            Move(i, to);
            long long c = (long long)penalty * (long long)uncovered.size() - within1;
            if (c <= cur || rng.Unit() < std::exp(double(cur - c) / temp)) {
                cur = c;
                if (uncovered.empty() && within1 > bestWithin1) {
                    bestWithin1 = within1;
                    best = rows;
                }
            } else {
                Move(i, from);
            }
        }
        return best;
    }
};

// Covering of the word space of length R with N rows, by the search above
// applied directly to words.
std::vector<int> SearchWords(const Space& sp, int n, std::uint64_t seed) {
    Syn syn(sp.r);
    Graph g = Cayley(syn, UnitColumns(sp.r));
    CoverSearch cs(g, n, seed);
    for (int attempt = 0; attempt < 50; ++attempt) {
        cs.RandomStart();
        if (cs.Cover(200'000, 2)) return cs.Polish(10'000'000, 2.0, 0.05, 2 * sp.r + 1);
    }
    return {};
}

// ---------------------------------------------------------------- R = 9

// 74 cosets of the one-dimensional code spanned by a weight-3 word: the
// parity-check matrix is [I_8 | v] with v = (1,1,0,...,0), so the code is
// generated by (2,2,0,0,0,0,0,0,1).  The 74 syndromes are found by the
// covering search in GF(3)^8 (6561 points instead of 19683 words).
std::vector<int> Cosets9(const Space& sp, std::uint64_t seed) {
    Syn syn(8);
    std::vector<int> h = UnitColumns(8);
    h.push_back(1 + 3);
    Graph g = Cayley(syn, h);
    CoverSearch cs(g, 74, seed);
    for (int attempt = 0; attempt < 50; ++attempt) {
        cs.RandomStart();
        if (!cs.Cover(400'000, 2)) continue;
        std::vector<int> syndromes = cs.Polish(4'000'000, 1.0, 0.05, 2 * 9 + 1);
        return WordsWithSyndromes(sp, syn, h, syndromes);
    }
    return {};
}

// ---------------------------------------------------------------- R = 10

// Seven cosets of a [10,4] code: a 6x10 parity-check matrix H and the syndromes
// S = {0, +-u1, +-u2, +-u3}.  Matrix and syndromes are found together by a
// weighted local search over the 729 syndromes: each step tries a sample of
// changes (one digit of a column of H, u_k moved by a column, u_k replaced)
// and makes the one leaving the least weight uncovered; uncovered syndromes
// then gain weight.  Once covered, the search keeps going to raise the number
// of syndromes within one column of S (the 12-right share).
struct JointSearch {
    static constexpr int COLS = 10, NU = 3, M = 729;
    std::vector<std::uint16_t> addTab;
    std::array<int, M> negTab{};
    struct State {
        std::array<int, COLS> h{};
        std::array<int, NU> u{};
    };
    std::array<long long, M> weight{};
    std::array<std::uint8_t, M> covered{};

    JointSearch() : addTab(static_cast<size_t>(M) * M) {
        Syn syn(6);
        for (int a = 0; a < M; ++a)
            for (int b = 0; b < M; ++b) addTab[a * M + b] = std::uint16_t(syn.Add(a, b));
        for (int a = 0; a < M; ++a) negTab[a] = addTab[a * M + a];
    }
    int Plus(int a, int b) const { return addTab[a * M + b]; }

    std::vector<int> Syndromes(const State& st) const {
        std::vector<int> s{0};
        for (int v : st.u) {
            s.push_back(v);
            s.push_back(negTab[v]);
        }
        return s;
    }
    // Fills covered[]; returns the number of uncovered syndromes, the weight
    // left uncovered and the number of syndromes within one column of S.
    int Evaluate(const State& st, long long& uncoveredWeight, int& within1) {
        std::array<int, 1 + 2 * COLS> e1{};
        int k = 0;
        e1[k++] = 0;
        for (int c : st.h) {
            e1[k++] = c;
            e1[k++] = negTab[c];
        }
        std::array<std::uint8_t, M> near{};
        for (int s : Syndromes(st))
            for (int a = 0; a < k; ++a) near[Plus(s, e1[a])] = 1;
        covered.fill(0);
        within1 = 0;
        for (int t = 0; t < M; ++t) {
            if (!near[t]) continue;
            ++within1;
            for (int a = 0; a < k; ++a) covered[Plus(t, e1[a])] = 1;
        }
        int unc = 0;
        uncoveredWeight = 0;
        for (int t = 0; t < M; ++t)
            if (!covered[t]) {
                ++unc;
                uncoveredWeight += weight[t];
            }
        return unc;
    }

    bool Run(std::uint64_t seed, long long steps, long long extraSteps, State& out, int& outWithin1) {
        Rng rng(seed);
        State cur;
        for (int& c : cur.h) c = 1 + rng.Below(M - 1);
        for (int& v : cur.u) v = 1 + rng.Below(M - 1);
        weight.fill(1);
        std::array<long long, COLS + NU> lastMoved;
        lastMoved.fill(-1000);
        const int sample = 60, tabuLen = 3;
        long long w;
        int w1;
        // The count is taken again at each step; the weights are what this
        // first evaluation is for.
        Evaluate(cur, w, w1);
        int unc = 0;
        bool found = false;
        outWithin1 = -1;
        long long foundAt = 0;
        for (long long step = 0; step < steps; ++step) {
            if (found && step > foundAt + extraSteps) break;
            State bestState;
            long long bestCost = 1LL << 62;
            int bestSlot = -1, bestUnc = 0;
            for (int c = 0; c < sample; ++c) {
                State t = cur;
                int kind = rng.Below(3), slot;
                if (kind == 0) {
                    slot = rng.Below(COLS);
                    int p = 1;
                    for (int d = rng.Below(6); d > 0; --d) p *= 3;
                    int dig = (t.h[slot] / p) % 3;
                    int nd = (dig + 1 + rng.Below(2)) % 3;
                    t.h[slot] += (nd - dig) * p;
                    if (t.h[slot] == 0) continue;
                } else {
                    int k = rng.Below(NU);
                    slot = COLS + k;
                    if (kind == 1) {
                        int col = t.h[rng.Below(COLS)];
                        t.u[k] = Plus(t.u[k], rng.Below(2) ? col : negTab[col]);
                    } else {
                        t.u[k] = rng.Below(M);
                    }
                    if (t.u[k] == 0) continue;
                }
                if (lastMoved[slot] + tabuLen > step) continue;
                long long tw;
                int tw1;
                int tu = Evaluate(t, tw, tw1);
                // Once a covering is known, the number of syndromes within one
                // column breaks ties between coverings.
                long long cost = found ? tw * 1000 - (tu == 0 ? tw1 : 0) : tw;
                if (cost < bestCost) {
                    bestCost = cost;
                    bestState = t;
                    bestSlot = slot;
                    bestUnc = tu;
                }
            }
            if (bestSlot < 0) continue;
            cur = bestState;
            unc = bestUnc;
            lastMoved[bestSlot] = step;
            Evaluate(cur, w, w1);
            if (unc == 0 && w1 > outWithin1) {
                if (!found) foundAt = step;
                found = true;
                out = cur;
                outWithin1 = w1;
            }
            for (int t = 0; t < M; ++t)
                if (!covered[t]) ++weight[t];
        }
        return found;
    }
};

std::vector<int> Cosets10(const Space& sp, std::uint64_t seed) {
    JointSearch js;
    Syn syn(6);
    JointSearch::State best;
    int bestWithin1 = -1;
    for (int attempt = 0; attempt < 40 && bestWithin1 < 0; ++attempt) {
        JointSearch::State st;
        int w1;
        if (js.Run(seed + attempt, 60'000, 20'000, st, w1) && w1 > bestWithin1) {
            best = st;
            bestWithin1 = w1;
        }
    }
    if (bestWithin1 < 0) return {};
    std::vector<int> h(best.h.begin(), best.h.end());
    return WordsWithSyndromes(sp, syn, h, js.Syndromes(best));
}

// ---------------------------------------------------------------- polishing

// Moves single rows of a finished table (leaving any coset structure) to raise
// the number of outcomes within distance 1, keeping covering radius 2.
std::vector<int> PolishWords(const Space& sp, const std::vector<int>& rows, std::uint64_t seed, long long iters) {
    Syn syn(sp.r);
    Graph g = Cayley(syn, UnitColumns(sp.r));
    CoverSearch cs(g, int(rows.size()), seed);
    cs.Load(rows);
    return cs.Polish(iters, 1.0, 0.05, 2 * sp.r + 1);
}

// ---------------------------------------------------------------- output

// Writes rtable.R into dir and records it in dir/manifest.
bool WriteTable(const std::filesystem::path& dir, const Space& sp, std::vector<int> rows) {
    // Sort rows lexicographically with the first match most significant.
    auto key = [&](int w) {
        int k = 0;
        for (int i = 0; i < sp.r; ++i) k = k * 3 + sp.Digit(w, i);
        return k;
    };
    std::sort(rows.begin(), rows.end(), [&](int a, int b) { return key(a) < key(b); });
    std::vector<std::uint8_t> bytes;
    for (int w : rows)
        for (int i = 0; i < sp.r; ++i) {
            std::int16_t v = std::int16_t(sp.Digit(w, i));
            bytes.push_back(std::uint8_t(v & 0xFF));
            bytes.push_back(std::uint8_t((v >> 8) & 0xFF));
        }
    const std::string r = std::to_string(sp.r);
    return manifest::WriteFile(dir, "rtable." + r, bytes, "mkrtables data " + r);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY [R...]\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    struct Job {
        int r, n;
    };
    const Job jobs[] = {{7, 36}, {8, 81}, {9, 222}, {10, 567}, {11, 729}};
    bool allOk = true;
    for (const Job& job : jobs) {
        // Further arguments restrict the run to the listed R values.
        if (argc > 2) {
            bool wanted = false;
            for (int a = 2; a < argc; ++a) wanted |= std::atoi(argv[a]) == job.r;
            if (!wanted) continue;
        }
        Space sp(job.r);
        std::vector<int> rows;
        switch (job.r) {
            case 7: rows = SearchWords(sp, job.n, 0x7A11CE5ull); break;
            case 8: rows = HammingProduct(sp); break;
            case 9: rows = Cosets9(sp, 0x9B0A7ull); break;
            case 10: rows = Cosets10(sp, 0x10C05E7ull); break;
            case 11: rows = Golay(sp); break;
        }
        Report rep = Verify(sp, rows, job.n);
        const long long bound = std::min<long long>((long long)job.n * sp.Ball1Size(), sp.n);
        if (rep.ok && rep.within1 < bound && job.r == 9) {
            std::printf("  R=%d before polishing: 12 right %lld\n", job.r, rep.within1);
            std::vector<int> better = PolishWords(sp, rows, 0x5EED0000ull + job.r, 20'000'000);
            Report rep2 = Verify(sp, better, job.n);
            if (rep2.ok && rep2.within1 > rep.within1) {
                rows = better;
                rep = rep2;
            }
        }
        if (!rep.ok) {
            std::printf("R=%-2d FAILED: %s\n", job.r, rep.error.c_str());
            allOk = false;
            continue;
        }
        std::printf("R=%-2d rows=%-4d radius 2 ok; 12 right: %lld/%d = %.2f%% (upper bound %lld)\n", job.r,
                    int(rows.size()), rep.within1, sp.n, 100.0 * double(rep.within1) / sp.n, bound);
        if (!WriteTable(dir, sp, rows)) allOk = false;
        std::fflush(stdout);
    }
    return allOk ? 0 : 1;
}
