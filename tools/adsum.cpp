// Constructions of ternary codes for mkcovers (see adsum.h).
//
// The amalgamated direct sum. Why the search can look at A alone: a point (x, w, y) of the sum's space
// (x the first n - 1 coordinates, w the glued one, y the rest) is within
// radius t of the word (a, v, b) when d(x, a) + [w != v] + d(y, b) <= t. So
// with D_v(x) the distance from x to the words of A whose last value is v,
// and p_v(y) the distance from y to the words of B whose first value is v,
// the point is covered exactly when D_v(x) + [w != v] + p_v(y) <= t for some
// v. B enters only through the profiles (p_0, p_1, p_2) of its y's and how
// many y's have each, so the number of points the sum leaves uncovered is a
// sum over x of a table of (D_0, D_1, D_2); the search keeps, for each x and
// v, how many words of A lie at each distance up to t, and a move (one value
// of one word of A changed) touches only the x's within t of the old word
// and of the new one.
#include "tools/adsum.h"

#include "correct/splitmix.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <map>

namespace adsum {

using correct::SplitMix64;

namespace {

uint32_t Power3(int e) {
    uint32_t p = 1;
    while (e-- > 0) p *= 3;
    return p;
}

int DigitOf(uint32_t index, int k) { return static_cast<int>(index / Power3(k) % 3); }

// Base-3 index (coordinate 0 lowest) of a word's first `count` coordinates
// from coordinate `from` on.
uint32_t IndexOf(Word w, int from, int count) {
    uint32_t index = 0;
    for (int k = from + count - 1; k >= from; --k) index = index * 3 + ((w >> (2 * k)) & 3u);
    return index;
}

Word WordOf(uint32_t index, int count) {
    Word w = 0;
    for (int k = 0; k < count; ++k) {
        w |= static_cast<Word>(index % 3) << (2 * k);
        index /= 3;
    }
    return w;
}

int IndexDistance(uint32_t a, uint32_t b, int count) {
    int d = 0;
    for (int k = 0; k < count; ++k) {
        d += (a % 3 != b % 3) ? 1 : 0;
        a /= 3;
        b /= 3;
    }
    return d;
}

uint32_t AddDigits(uint32_t a, uint32_t b, int count) {
    uint32_t sum = 0;
    uint32_t place = 1;
    for (int k = 0; k < count; ++k) {
        sum += ((a % 3 + b % 3) % 3) * place;
        a /= 3;
        b /= 3;
        place *= 3;
    }
    return sum;
}

// Where the table of points left uncovered keeps (d0, d1, d2).
size_t TableIndex(int d0, int d1, int d2, int side) {
    const auto s = static_cast<size_t>(side);
    return (static_cast<size_t>(d0) * s + static_cast<size_t>(d1)) * s + static_cast<size_t>(d2);
}

}  // namespace

Code Hamming() {
    // Spanned by 1011 and 0112.
    Code h{4, {}};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const int digits[4] = {a, b, (a + b) % 3, (a + 2 * b) % 3};
            Word w = 0;
            for (int k = 0; k < 4; ++k) w |= static_cast<Word>(digits[k]) << (2 * k);
            h.words.push_back(w);
        }
    return h;
}

Code Glue(const Code& a, const Code& b) {
    Code sum{a.length + b.length - 1, {}};
    for (const Word wa : a.words) {
        const Word v = (wa >> (2 * (a.length - 1))) & 3u;
        for (const Word wb : b.words)
            if ((wb & 3u) == v) sum.words.push_back(wa | ((wb >> 2) << (2 * a.length)));
    }
    return sum;
}

Code SearchPart(int length, int size, const Code& b, int radius, uint64_t seed, uint64_t steps, int starts,
                bool verbose, const std::vector<Word>& startWords) {
    const int xs = length - 1;  // coordinates of x
    const uint32_t xCount = Power3(xs);
    const int cap = radius + 1;  // a distance beyond the radius
    // B's profiles and how many y's have each.
    const int ys = b.length - 1;
    std::map<std::array<int, 3>, uint64_t> profiles;
    for (uint32_t y = 0; y < Power3(ys); ++y) {
        std::array<int, 3> p{cap, cap, cap};
        for (const Word wb : b.words) {
            const int v = static_cast<int>(wb & 3u);
            p[v] = std::min(p[v], IndexDistance(y, IndexOf(wb, 1, ys), ys));
        }
        ++profiles[p];
    }
    // Points left uncovered over one x, by (D_0, D_1, D_2), each capped.
    const int side = cap + 1;
    std::vector<uint64_t> table(static_cast<size_t>(side * side * side));
    for (int d0 = 0; d0 <= cap; ++d0)
        for (int d1 = 0; d1 <= cap; ++d1)
            for (int d2 = 0; d2 <= cap; ++d2) {
                const int d[3] = {d0, d1, d2};
                uint64_t left = 0;
                for (int w = 0; w < 3; ++w)
                    for (const auto& [p, count] : profiles) {
                        bool covered = false;
                        for (int v = 0; v < 3; ++v)
                            covered = covered || d[v] + (w != v ? 1 : 0) + p[static_cast<size_t>(v)] <= radius;
                        if (!covered) left += count;
                    }
                table[TableIndex(d0, d1, d2, side)] = left;
            }
    // The x's within the radius of each x, with their distance.
    std::vector<std::pair<uint32_t, int>> offsets;
    for (uint32_t e = 0; e < xCount; ++e) {
        const int d = IndexDistance(e, 0, xs);
        if (d <= radius) offsets.emplace_back(e, d);
    }
    std::vector<uint32_t> near(static_cast<size_t>(xCount) * offsets.size());
    for (uint32_t x = 0; x < xCount; ++x)
        for (size_t i = 0; i < offsets.size(); ++i) near[x * offsets.size() + i] = AddDigits(x, offsets[i].first, xs);

    SplitMix64 rng{seed};
    const size_t ball = offsets.size();
    const size_t depth = static_cast<size_t>(radius) + 1;
    for (int start = 0; start < starts; ++start) {
        // counts[(x * 3 + v) * depth + d]: words of A with last value v at distance d from x.
        std::vector<uint16_t> counts(static_cast<size_t>(xCount) * 3 * depth, 0);
        std::vector<uint64_t> costOf(xCount, 0);
        std::vector<uint8_t> taken(size_t{xCount} * 3, 0);
        std::vector<uint64_t> tabuUntil(size_t{xCount} * 3, 0);
        std::vector<uint32_t> code;  // x * 3 + v
        for (const Word w : startWords) {
            const uint32_t c = IndexOf(w, 0, xs) * 3 + ((w >> (2 * xs)) & 3u);
            if (code.size() < static_cast<size_t>(size) && taken[c] == 0) {
                taken[c] = 1;
                code.push_back(c);
            }
        }
        while (code.size() < static_cast<size_t>(size)) {
            const uint32_t c = rng.BelowByProduct(uint32_t{xCount * 3});
            if (taken[c] == 0) {
                taken[c] = 1;
                code.push_back(c);
            }
        }
        const auto apply = [&](uint32_t c, int sign) {
            const uint32_t x = c / 3;
            const uint32_t v = c % 3;
            for (size_t i = 0; i < ball; ++i) {
                uint16_t& n = counts[(near[x * ball + i] * 3 + v) * depth + static_cast<size_t>(offsets[i].second)];
                n = static_cast<uint16_t>(n + sign);
            }
        };
        const auto distances = [&](uint32_t x, int* d) {
            for (uint32_t v = 0; v < 3; ++v) {
                d[v] = cap;
                for (size_t k = 0; k < depth; ++k)
                    if (counts[(x * 3 + v) * depth + k] != 0) {
                        d[v] = static_cast<int>(k);
                        break;
                    }
            }
        };
        const auto cost = [&](uint32_t x) {
            int d[3];
            distances(x, d);
            return table[TableIndex(d[0], d[1], d[2], side)];
        };
        for (const uint32_t c : code) apply(c, 1);
        // The x's with points left uncovered, in a list with each one's place.
        std::vector<uint32_t> open;
        std::vector<int64_t> place(xCount, -1);
        const auto setCost = [&](uint32_t x, uint64_t value) {
            if (value != 0 && place[x] < 0) {
                place[x] = static_cast<int64_t>(open.size());
                open.push_back(x);
            } else if (value == 0 && place[x] >= 0) {
                const uint32_t last = open.back();
                open[static_cast<size_t>(place[x])] = last;
                place[last] = place[x];
                open.pop_back();
                place[x] = -1;
            }
            costOf[x] = value;
        };
        uint64_t total = 0;
        for (uint32_t x = 0; x < xCount; ++x) {
            setCost(x, cost(x));
            total += costOf[x];
        }
        uint64_t best = total;
        // Each x's weight grows while points over it are left uncovered, which
        // leads the search out of the places where it would circle.
        std::vector<uint64_t> weight(xCount, 1);
        std::vector<uint32_t> stamp(xCount, 0);
        uint32_t mark = 0;
        std::vector<uint32_t> touched;
        const auto touch = [&](uint32_t from, uint32_t to) {
            ++mark;
            touched.clear();
            for (const uint32_t c : {from, to})
                for (size_t j = 0; j < ball; ++j) {
                    const uint32_t y = near[c / 3 * ball + j];
                    if (stamp[y] != mark) {
                        stamp[y] = mark;
                        touched.push_back(y);
                    }
                }
        };
        const auto deltaOf = [&](uint32_t from, uint32_t to) {
            touch(from, to);
            apply(from, -1);
            apply(to, 1);
            int64_t delta = 0;
            for (const uint32_t y : touched)
                delta +=
                    static_cast<int64_t>(weight[y]) * (static_cast<int64_t>(cost(y)) - static_cast<int64_t>(costOf[y]));
            apply(to, -1);
            apply(from, 1);
            return delta;
        };
        const uint64_t tenure = 3 + static_cast<uint64_t>(size) / 10;
        std::vector<std::pair<uint32_t, uint32_t>> moves;
        for (uint64_t step = 1; step <= steps && total > 0; ++step) {
            // A point left uncovered: its x, its glued value w and its profile.
            const uint32_t x = open[rng.BelowByProduct(static_cast<uint32_t>(open.size()))];
            int d[3];
            distances(x, d);
            std::vector<std::pair<int, std::array<int, 3>>> left;
            for (int w = 0; w < 3; ++w)
                for (const auto& [p, count] : profiles) {
                    bool covered = false;
                    for (int v = 0; v < 3; ++v)
                        covered = covered || d[v] + (w != v ? 1 : 0) + p[static_cast<size_t>(v)] <= radius;
                    if (!covered) left.emplace_back(w, p);
                }
            const auto& [w, p] = left[rng.BelowByProduct(static_cast<uint32_t>(left.size()))];
            // Every word that would cover it, and each word of A one value away
            // from one of them: the moves.
            moves.clear();
            for (int v = 0; v < 3; ++v) {
                const int reach = radius - p[static_cast<size_t>(v)] - (w != v ? 1 : 0);
                for (size_t j = 0; j < ball && reach >= 0; ++j) {
                    if (offsets[j].second > reach) continue;
                    const uint32_t to = near[x * ball + j] * 3 + static_cast<uint32_t>(v);
                    for (int k = 0; k < length; ++k)
                        for (uint32_t shift = 1; shift <= 2; ++shift) {
                            uint32_t from;
                            if (k == length - 1) {
                                from = to / 3 * 3 + (to % 3 + shift) % 3;
                            } else {
                                const uint32_t placeK = Power3(k);
                                const uint32_t y = to / 3;
                                const uint32_t digit = y / placeK % 3;
                                from = (y - digit * placeK + ((digit + shift) % 3) * placeK) * 3 + to % 3;
                            }
                            if (taken[from] != 0) moves.emplace_back(from, to);
                        }
                }
            }
            int64_t bestDelta = INT64_MAX;
            std::pair<uint32_t, uint32_t> chosen{0, 0};
            uint32_t ties = 0;
            for (const auto& [from, to] : moves) {
                const int64_t delta = deltaOf(from, to);
                if (tabuUntil[to] >= step) continue;
                if (delta < bestDelta) {
                    bestDelta = delta;
                    chosen = {from, to};
                    ties = 1;
                } else if (delta == bestDelta && rng.BelowByProduct(++ties) == 0) {
                    chosen = {from, to};
                }
            }
            if (bestDelta == INT64_MAX) continue;
            const auto [from, to] = chosen;
            touch(from, to);
            apply(from, -1);
            apply(to, 1);
            for (const uint32_t y : touched) {
                total -= costOf[y];
                setCost(y, cost(y));
                total += costOf[y];
            }
            for (const uint32_t y : open) ++weight[y];
            taken[from] = 0;
            taken[to] = 1;
            *std::find(code.begin(), code.end(), from) = to;
            tabuUntil[from] = step + tenure;
            best = std::min(best, total);
        }
        if (verbose) {
            std::printf("start %d: %llu points left (best %llu)\n", start, static_cast<unsigned long long>(total),
                        static_cast<unsigned long long>(best));
            std::fflush(stdout);
        }
        if (total == 0) {
            std::sort(code.begin(), code.end());
            Code a{length, {}};
            for (const uint32_t c : code) a.words.push_back(WordOf(c / 3, xs) | (static_cast<Word>(c % 3) << (2 * xs)));
            return a;
        }
    }
    return {};
}

Cosets SearchCosets(int rows, int columns, int radius, int cosets, uint64_t seed, uint64_t tries) {
    const uint32_t syndromes = Power3(rows);
    SplitMix64 rng{seed};
    std::vector<uint8_t> reached(syndromes);
    std::vector<uint8_t> next(syndromes);
    std::vector<uint8_t> covered(syndromes);
    for (uint64_t t = 0; t < tries; ++t) {
        Cosets found;
        for (int k = 0; k < rows; ++k) found.check.push_back(Power3(k));
        while (static_cast<int>(found.check.size()) < columns)
            found.check.push_back(1 + rng.BelowByProduct(syndromes - 1));
        // The syndromes of the words within the radius of 0.
        std::fill(reached.begin(), reached.end(), 0);
        reached[0] = 1;
        for (int r = 0; r < radius; ++r) {
            next = reached;
            for (uint32_t s = 0; s < syndromes; ++s)
                if (reached[s] != 0)
                    for (const uint32_t c : found.check) {
                        const uint32_t once = AddDigits(s, c, rows);
                        next[once] = 1;
                        next[AddDigits(once, c, rows)] = 1;
                    }
            reached.swap(next);
        }
        std::vector<uint32_t> ball;
        for (uint32_t s = 0; s < syndromes; ++s)
            if (reached[s] != 0) ball.push_back(s);
        // Coset 0, then greedily the coset whose translate of the ball adds most.
        std::fill(covered.begin(), covered.end(), 0);
        uint32_t left = syndromes;
        for (uint32_t leader = 0;;) {
            found.leaders.push_back(leader);
            for (const uint32_t e : ball) {
                uint8_t& c = covered[AddDigits(leader, e, rows)];
                left -= c == 0 ? 1 : 0;
                c = 1;
            }
            if (left == 0 || static_cast<int>(found.leaders.size()) >= cosets) break;
            uint32_t most = 0;
            for (uint32_t candidate = 0; candidate < syndromes; ++candidate) {
                uint32_t adds = 0;
                for (const uint32_t e : ball) adds += covered[AddDigits(candidate, e, rows)] == 0 ? 1 : 0;
                if (adds > most) {
                    most = adds;
                    leader = candidate;
                }
            }
        }
        if (left == 0) return found;
    }
    return {};
}

namespace {

// Syndromes added digit by digit through two tables, of the low and of the
// high half of the digits.
class SyndromeSum {
public:
    explicit SyndromeSum(int rows) : lowPlace_(Power3(rows / 2)), highPlace_(Power3(rows - rows / 2)) {
        low_.resize(static_cast<size_t>(lowPlace_) * lowPlace_);
        for (uint32_t a = 0; a < lowPlace_; ++a)
            for (uint32_t b = 0; b < lowPlace_; ++b) low_[a * lowPlace_ + b] = AddDigits(a, b, rows / 2);
        high_.resize(static_cast<size_t>(highPlace_) * highPlace_);
        for (uint32_t a = 0; a < highPlace_; ++a)
            for (uint32_t b = 0; b < highPlace_; ++b) high_[a * highPlace_ + b] = AddDigits(a, b, rows - rows / 2);
    }
    uint32_t Add(uint32_t a, uint32_t b) const {
        return low_[(a % lowPlace_) * lowPlace_ + b % lowPlace_] +
               lowPlace_ * high_[(a / lowPlace_) * highPlace_ + b / lowPlace_];
    }
    uint32_t Negate(uint32_t a) const { return Add(a, a); }

private:
    uint32_t lowPlace_, highPlace_;
    std::vector<uint32_t> low_, high_;
};

}  // namespace

Cosets SweepCosets(int rows, int columns, int radius, int cosets, uint64_t steps, uint64_t seed, uint64_t first,
                   uint64_t maps, bool verbose) {
    const int extra = columns - rows;
    if (rows < 1 || extra < 1 || columns > correct::cover::MAX_COORDS || radius < 0 || cosets < 1) return {};
    const uint32_t syndromes = Power3(rows);
    const SyndromeSum sum(rows);
    uint64_t mapCount = static_cast<uint64_t>(rows);
    for (int k = 1; k < extra; ++k) mapCount *= syndromes - 1;
    uint32_t fewest = UINT32_MAX;
    for (uint64_t map = first; map < mapCount && map - first < maps; ++map) {
        Cosets found;
        for (int k = 0; k < rows; ++k) found.check.push_back(Power3(k));
        uint64_t rest = map / static_cast<uint64_t>(rows);
        found.check.push_back((Power3(static_cast<int>(map % static_cast<uint64_t>(rows)) + 1) - 1) / 2);
        for (int k = 1; k < extra; ++k, rest /= syndromes - 1)
            found.check.push_back(1 + static_cast<uint32_t>(rest % (syndromes - 1)));
        // The syndromes of the words within the radius of 0.
        std::vector<uint8_t> reached(syndromes, 0);
        reached[0] = 1;
        for (int r = 0; r < radius; ++r) {
            std::vector<uint8_t> next = reached;
            for (uint32_t s = 0; s < syndromes; ++s)
                if (reached[s] != 0)
                    for (const uint32_t c : found.check) {
                        const uint32_t once = sum.Add(s, c);
                        next[once] = 1;
                        next[sum.Add(once, c)] = 1;
                    }
            reached.swap(next);
        }
        std::vector<uint32_t> ball;
        for (uint32_t s = 0; s < syndromes; ++s)
            if (reached[s] != 0) ball.push_back(s);
        if (static_cast<uint64_t>(ball.size()) * static_cast<uint64_t>(cosets) < syndromes) continue;

        SplitMix64 rng{seed + map};
        std::vector<uint32_t> count(syndromes, 0);
        uint32_t left = syndromes;
        const auto place = [&](uint32_t leader, bool in) {
            for (const uint32_t e : ball) {
                uint32_t& c = count[sum.Add(leader, e)];
                if (in)
                    left -= c++ == 0 ? 1 : 0;
                else
                    left += --c == 0 ? 1 : 0;
            }
        };
        for (int k = 0; k < cosets; ++k) {
            found.leaders.push_back(rng.BelowByProduct(syndromes));
            place(found.leaders.back(), true);
        }
        uint32_t least = left;
        constexpr int SAMPLE = 24;
        for (uint64_t step = 0; step < steps && left > 0; ++step) {
            // A syndrome left uncovered, drawn evenly.
            uint32_t open = rng.BelowByProduct(syndromes);
            while (count[open] != 0) open = rng.BelowByProduct(syndromes);
            size_t bestIndex = 0;
            uint32_t bestLeader = 0;
            uint32_t bestLeft = UINT32_MAX;
            for (int t = 0; t < SAMPLE; ++t) {
                const uint32_t leader =
                    sum.Add(open, sum.Negate(ball[rng.BelowByProduct(static_cast<uint32_t>(ball.size()))]));
                const size_t i = rng.BelowByProduct(static_cast<uint32_t>(cosets));
                place(found.leaders[i], false);
                place(leader, true);
                const uint32_t after = left;
                place(leader, false);
                place(found.leaders[i], true);
                if (after < bestLeft) {
                    bestLeft = after;
                    bestIndex = i;
                    bestLeader = leader;
                }
            }
            if (bestLeft <= left || rng.BelowByProduct(10) == 0) {
                place(found.leaders[bestIndex], false);
                found.leaders[bestIndex] = bestLeader;
                place(bestLeader, true);
            }
            least = std::min(least, left);
        }
        if (verbose && least < fewest) {
            std::printf("map %llu: %u left uncovered; columns:", static_cast<unsigned long long>(map), least);
            for (const uint32_t c : found.check) std::printf(" %u", c);
            std::printf("\n");
            std::fflush(stdout);
        }
        fewest = std::min(fewest, least);
        if (left == 0) return found;
    }
    return {};
}

Code CosetCode(int rows, int columns, const Cosets& cosets) {
    std::vector<uint8_t> chosen(Power3(rows), 0);
    for (const uint32_t leader : cosets.leaders) chosen[leader] = 1;
    Code code{columns, {}};
    for (uint32_t index = 0; index < Power3(columns); ++index) {
        uint32_t syndrome = 0;
        for (int k = 0; k < columns; ++k) {
            const int digit = DigitOf(index, k);
            for (int m = 0; m < digit; ++m) syndrome = AddDigits(syndrome, cosets.check[static_cast<size_t>(k)], rows);
        }
        if (chosen[syndrome] != 0) code.words.push_back(WordOf(index, columns));
    }
    return code;
}

namespace {

// The words of a shape numbered in mixed radix, coordinate 0 lowest, and
// their sums coordinate by coordinate.
struct Mixed {
    explicit Mixed(const Shape& shape) : n(shape.fulls + shape.halves) {
        for (int k = 0; k < n; ++k) {
            values[static_cast<size_t>(k)] = k < shape.fulls ? 3 : 2;
            place[static_cast<size_t>(k)] = size;
            size *= values[static_cast<size_t>(k)];
        }
    }
    int n;
    uint32_t size = 1;
    std::array<uint32_t, correct::cover::MAX_COORDS> values{};
    std::array<uint32_t, correct::cover::MAX_COORDS> place{};

    uint32_t Value(Word w, int k) const { return (w >> (2 * k)) & 3u; }
    bool Holds(Word w) const {
        for (int k = 0; k < n; ++k)
            if (Value(w, k) >= values[static_cast<size_t>(k)]) return false;
        return (w >> (2 * n)) == 0;
    }
    uint32_t Index(Word w) const {
        uint32_t index = 0;
        for (int k = 0; k < n; ++k) index += Value(w, k) * place[static_cast<size_t>(k)];
        return index;
    }
    Word At(uint32_t index) const {
        Word w = 0;
        for (int k = 0; k < n; ++k) {
            w |= static_cast<Word>(index % values[static_cast<size_t>(k)]) << (2 * k);
            index /= values[static_cast<size_t>(k)];
        }
        return w;
    }
    Word Add(Word a, Word b) const {
        Word w = 0;
        for (int k = 0; k < n; ++k)
            w |= static_cast<Word>((Value(a, k) + Value(b, k)) % values[static_cast<size_t>(k)]) << (2 * k);
        return w;
    }
    int Weight(Word w) const {
        int weight = 0;
        for (int k = 0; k < n; ++k) weight += Value(w, k) != 0 ? 1 : 0;
        return weight;
    }
};

}  // namespace

OrbitRun SearchOrbits(const Shape& shape, const std::vector<Word>& generators, int orbits, uint64_t seed,
                      uint64_t steps) {
    const int n = shape.fulls + shape.halves;
    if (shape.fulls < 0 || shape.halves < 0 || n < 1 || n > correct::cover::MAX_COORDS || shape.radius < 1 ||
        shape.radius > 3 || orbits < 1)
        return {};
    const Mixed space(shape);
    for (const Word g : generators)
        if (!space.Holds(g)) return {};
    // The group: the generators' span.
    std::vector<Word> group{0};
    for (size_t i = 0; i < group.size(); ++i)
        for (const Word g : generators) {
            const Word h = space.Add(group[i], g);
            if (std::find(group.begin(), group.end(), h) == group.end()) group.push_back(h);
        }
    // The orbits, each numbered by its least word's number and kept as that word.
    std::vector<uint32_t> orbitOf(space.size, UINT32_MAX);
    std::vector<Word> first;
    for (uint32_t p = 0; p < space.size; ++p) {
        if (orbitOf[p] != UINT32_MAX) continue;
        const Word w = space.At(p);
        for (const Word h : group) orbitOf[space.Index(space.Add(w, h))] = static_cast<uint32_t>(first.size());
        first.push_back(w);
    }
    const auto count = static_cast<uint32_t>(first.size());
    if (static_cast<uint32_t>(orbits) > count) return {};
    // The orbits within the radius of each orbit (the relation is symmetric:
    // the distance is, and so is the group's action), each once.
    std::vector<Word> ball;
    for (uint32_t p = 0; p < space.size; ++p)
        if (space.Weight(space.At(p)) <= shape.radius) ball.push_back(space.At(p));
    if (static_cast<uint64_t>(count) * ball.size() > ORBIT_GRAPH_ENTRIES) return {};
    std::vector<uint32_t> start(static_cast<size_t>(count) + 1, 0);
    std::vector<uint32_t> near;
    std::vector<uint32_t> stamp(count, UINT32_MAX);
    for (uint32_t q = 0; q < count; ++q) {
        start[q] = static_cast<uint32_t>(near.size());
        for (const Word e : ball) {
            const uint32_t o = orbitOf[space.Index(space.Add(first[q], e))];
            if (stamp[o] != q) {
                stamp[o] = q;
                near.push_back(o);
            }
        }
    }
    start[count] = static_cast<uint32_t>(near.size());

    SplitMix64 rng{seed};
    std::vector<int32_t> member(count, -1);  // place in members, or -1
    std::vector<uint32_t> members;
    std::vector<uint32_t> covers(count, 0);  // members within the radius
    std::vector<uint32_t> only(count, 0);    // xor of (member + 1) over them: the one member when covers is 1
    std::vector<uint64_t> weight(count, 1);
    std::vector<uint32_t> open;             // the orbits left uncovered
    std::vector<int64_t> where(count, -1);  // place in open, or -1
    std::vector<uint64_t> tabuUntil(count, 0);
    for (uint32_t p = 0; p < count; ++p) {
        where[p] = static_cast<int64_t>(open.size());
        open.push_back(p);
    }
    const auto place = [&](uint32_t q, bool in) {
        if (in) {
            member[q] = static_cast<int32_t>(members.size());
            members.push_back(q);
        } else {
            const auto i = static_cast<size_t>(member[q]);
            members[i] = members.back();
            member[members[i]] = static_cast<int32_t>(i);
            members.pop_back();
            member[q] = -1;
        }
        for (uint32_t j = start[q]; j < start[q + 1]; ++j) {
            const uint32_t x = near[j];
            only[x] ^= q + 1;
            if (in && covers[x]++ == 0) {
                const uint32_t last = open.back();
                open[static_cast<size_t>(where[x])] = last;
                where[last] = where[x];
                open.pop_back();
                where[x] = -1;
            } else if (!in && --covers[x] == 0) {
                where[x] = static_cast<int64_t>(open.size());
                open.push_back(x);
            }
        }
    };
    while (members.size() < static_cast<size_t>(orbits)) {
        const uint32_t q = rng.BelowByProduct(count);
        if (member[q] < 0) place(q, true);
    }
    OrbitRun run;
    run.fewest = open.size();
    std::vector<uint64_t> loss(static_cast<size_t>(orbits));   // what each member alone covers, by weight
    std::vector<uint64_t> bonus(static_cast<size_t>(orbits));  // of that, what the orbit put in covers too
    std::vector<size_t> touched;
    const uint64_t tenure = 2 + static_cast<uint64_t>(orbits) / 10;
    while (!open.empty() && run.steps < steps) {
        ++run.steps;
        for (size_t i = 0; i < members.size(); ++i) {
            loss[i] = 0;
            for (uint32_t j = start[members[i]]; j < start[members[i] + 1]; ++j)
                if (covers[near[j]] == 1) loss[i] += weight[near[j]];
        }
        const uint32_t u = open[rng.BelowByProduct(static_cast<uint32_t>(open.size()))];
        // Of every orbit that covers u and every member, the pair whose swap
        // leaves the least weight uncovered: the loss of the member taken out,
        // less what of it the orbit put in covers, less that orbit's gain.
        int64_t bestDelta = INT64_MAX;
        uint32_t bestIn = 0;
        size_t bestOut = 0;
        uint32_t ties = 0;
        for (uint32_t k = start[u]; k < start[u + 1]; ++k) {
            const uint32_t a = near[k];
            if (member[a] >= 0 || tabuUntil[a] >= run.steps) continue;
            int64_t gain = 0;
            touched.clear();
            for (uint32_t j = start[a]; j < start[a + 1]; ++j) {
                const uint32_t x = near[j];
                if (covers[x] == 0) {
                    gain += static_cast<int64_t>(weight[x]);
                } else if (covers[x] == 1) {
                    const auto i = static_cast<size_t>(member[only[x] - 1]);
                    if (bonus[i] == 0) touched.push_back(i);
                    bonus[i] += weight[x];
                }
            }
            for (size_t i = 0; i < members.size(); ++i) {
                const int64_t delta = static_cast<int64_t>(loss[i] - bonus[i]) - gain;
                if (delta < bestDelta) {
                    bestDelta = delta;
                    bestIn = a;
                    bestOut = i;
                    ties = 1;
                } else if (delta == bestDelta && rng.BelowByProduct(++ties) == 0) {
                    bestIn = a;
                    bestOut = i;
                }
            }
            for (const size_t i : touched) bonus[i] = 0;
        }
        if (bestDelta != INT64_MAX) {
            const uint32_t out = members[bestOut];
            place(out, false);
            place(bestIn, true);
            tabuUntil[out] = run.steps + tenure;
        }
        for (const uint32_t x : open) ++weight[x];
        run.fewest = std::min<uint64_t>(run.fewest, open.size());
    }
    if (!open.empty()) return run;
    for (const uint32_t q : members)
        for (const Word h : group) run.words.push_back(space.Add(first[q], h));
    std::sort(run.words.begin(), run.words.end());
    return run;
}

}  // namespace adsum
