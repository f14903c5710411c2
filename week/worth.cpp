#include "week/worth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace week {

namespace {

constexpr int MATCHES = rows::MATCH_COUNT;

constexpr std::array<uint32_t, MATCHES + 1> Powers() {
    std::array<uint32_t, MATCHES + 1> p{};
    p[0] = 1;
    for (int m = 1; m <= MATCHES; ++m) p[m] = p[m - 1] * 3;
    return p;
}
constexpr std::array<uint32_t, MATCHES + 1> POWER = Powers();
static_assert(POWER[MATCHES] == RESULT_COUNT);

// What the walk over the results carries from match to match: the chance of
// the signs so far, and the chance that one of the public's rows has exactly
// j of them wrong (j = 0..3; more wrong pays nothing).
struct Prefix {
    double probability;
    double wrong[PRIZE_LEVELS];
};

// Calls leaf(code, prefix) for every result in increasing code order, the
// highest match first so that match 0 is the lowest digit of the code.
template <class Leaf>
void Walk(const WorthModel& model, int m, uint32_t code, const Prefix& prefix, Leaf& leaf) {
    for (int s = 0; s < 3; ++s) {
        const double right = model.share[m][s];
        const double wrong = 1.0 - right;
        Prefix next;
        next.probability = prefix.probability * model.probability[m][s];
        next.wrong[0] = prefix.wrong[0] * right;
        for (int j = 1; j < PRIZE_LEVELS; ++j) next.wrong[j] = prefix.wrong[j] * right + prefix.wrong[j - 1] * wrong;
        const uint32_t at = code + static_cast<uint32_t>(s) * POWER[m];
        if (m == 0)
            leaf(at, next);
        else
            Walk(model, m - 1, at, next, leaf);
    }
}

template <class Leaf>
void ForEachResult(const WorthModel& model, Leaf leaf) {
    const Prefix start{1.0, {1.0, 0.0, 0.0, 0.0}};
    Walk(model, MATCHES - 1, 0, start, leaf);
}

// One step of the per-match transform: calls step(i0, i1, i2) for the three
// codes that differ only in match m's sign, for every such triple.
template <class Step>
void ForEachTriple(int m, Step step) {
    const uint32_t stride = POWER[m];
    for (uint32_t high = 0; high < RESULT_COUNT; high += 3 * stride)
        for (uint32_t low = 0; low < stride; ++low) {
            const uint32_t i0 = high + low;
            step(i0, i0 + stride, i0 + 2 * stride);
        }
}

bool ValidRow(const Row& row) {
    return std::all_of(row.begin(), row.end(), [](rows::Sign s) { return s >= rows::SIGN_1 && s <= rows::SIGN_2; });
}

std::string Percent(double share) { return std::to_string(std::lround(share * 100)) + " %"; }

}  // namespace

uint32_t RowCode(const rows::Sign row[rows::MATCH_COUNT]) {
    uint32_t code = 0;
    for (int m = MATCHES - 1; m >= 0; --m) code = code * 3 + static_cast<uint32_t>(row[m]);
    return code;
}

Row RowOfCode(uint32_t code) {
    Row row{};
    for (int m = 0; m < MATCHES; ++m) {
        row[static_cast<size_t>(m)] = static_cast<rows::Sign>(code % 3);
        code /= 3;
    }
    return row;
}

bool RulesOfGame(std::string_view productName, GameRules& rules) {
    std::string name;
    for (const char c : productName) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Europatipset pays as Stryktipset does: the same return and split.
    if (name.empty() || name == "stryktipset" || name == "europatipset") {
        rules = GameRules{};
        return true;
    }
    return false;
}

bool ModelFromWeek(const WeekRead& week, const GameRules& rules, WorthModel& model, std::string& problem) {
    model = WorthModel{};
    if (!week.hasNetSale || week.netSale == 0) {
        problem = std::string(week.hasNetSale ? "currentNetSale is 0" : "no currentNetSale") +
                  "; the worth needs the pool's net sale";
        return false;
    }
    if (!week.hasRowPrice || week.rowPrice == 0) {
        problem = "no rowPrice; the worth needs the price of a row";
        return false;
    }
    if (!(rules.returnShare >= 0 && rules.returnShare <= 1)) {
        problem = "the return " + Percent(rules.returnShare) + " is not 0..100 %";
        return false;
    }
    double splitSum = 0;
    for (const double share : rules.split) {
        if (!(share >= 0 && share <= 1)) {
            problem = "the split " + Percent(share) + " is not 0..100 %";
            return false;
        }
        splitSum += share;
    }
    if (splitSum > 1 + 1e-9) {
        problem = "the split adds up to " + Percent(splitSum) + ", above 100 %";
        return false;
    }
    if (!(rules.minPayout >= 0)) {
        problem = "the minimum payout is below 0";
        return false;
    }
    if (!(rules.jackpot >= 0 && rules.jackpot < 1e13)) {
        problem = "the jackpot is below 0 or beyond any pool";
        return false;
    }
    for (int m = 0; m < MATCHES; ++m) {
        const WeekMatch& match = week.matches[m];
        double shareSum = 0;
        for (const int32_t percent : match.publicPercent) shareSum += match.hasPublic ? percent : 0;
        if (!match.hasPublic || shareSum <= 0) {
            problem = "event " + std::to_string(m + 1) +
                      " has no svenskaFolket; the worth needs the public's play of every match";
            return false;
        }
        for (int s = 0; s < 3; ++s) model.share[m][s] = match.publicPercent[s] / shareSum;
        if (match.hasOdds) {
            double inverse[3];
            double sum = 0;
            for (int s = 0; s < 3; ++s) sum += inverse[s] = 1e6 / static_cast<double>(match.oddsMicro[s]);
            for (int s = 0; s < 3; ++s) model.probability[m][s] = inverse[s] / sum;
        } else {
            for (int s = 0; s < 3; ++s) model.probability[m][s] = model.share[m][s];
        }
    }
    model.netSale = static_cast<double>(week.netSale) / 100;
    model.rowPrice = static_cast<double>(week.rowPrice) / 100;
    model.publicRows = model.netSale / model.rowPrice;
    model.rules = rules;
    for (int k = 0; k < PRIZE_LEVELS; ++k) model.pool[k] = rules.returnShare * model.netSale * rules.split[k];
    model.pool[0] += rules.jackpot;
    return true;
}

double PayoutPerRow(const WorthModel& model, int level, double publicWinners, int64_t ownRows) {
    const double winners = publicWinners + static_cast<double>(ownRows);
    if (!(winners > 0)) return 0;
    const double payout = model.pool[level] / winners;
    return payout < model.rules.minPayout ? 0 : payout;
}

ResultFigures FiguresOfResult(const WorthModel& model, const rows::Sign result[rows::MATCH_COUNT],
                              const std::vector<Row>& rows) {
    ResultFigures figures;
    Prefix p{1.0, {1.0, 0.0, 0.0, 0.0}};
    for (int m = 0; m < MATCHES; ++m) {
        const double right = model.share[m][result[m]];
        p.probability *= model.probability[m][result[m]];
        for (int j = PRIZE_LEVELS - 1; j > 0; --j) p.wrong[j] = p.wrong[j] * right + p.wrong[j - 1] * (1.0 - right);
        p.wrong[0] *= right;
    }
    figures.probability = p.probability;
    for (const Row& row : rows) {
        int wrong = 0;
        for (int m = 0; m < MATCHES && wrong < PRIZE_LEVELS; ++m)
            wrong += row[static_cast<size_t>(m)] != result[m] ? 1 : 0;
        if (wrong < PRIZE_LEVELS) ++figures.ownRows[wrong];
    }
    for (int k = 0; k < PRIZE_LEVELS; ++k) {
        figures.publicWinners[k] = model.publicRows * p.wrong[k];
        figures.payoutPerRow[k] =
            PayoutPerRow(model, k, figures.publicWinners[k], figures.ownRows[k] > 0 ? figures.ownRows[k] : 1);
        figures.payout += static_cast<double>(figures.ownRows[k]) * figures.payoutPerRow[k];
    }
    return figures;
}

SystemWorth WorthOfRows(const WorthModel& model, const std::vector<Row>& rows) {
    SystemWorth worth;
    worth.rows = static_cast<int64_t>(rows.size());
    worth.cost = static_cast<double>(rows.size()) * model.rowPrice;
    if (rows.empty()) return worth;
    // count[j][r]: the rows with exactly j wrong on result r, built from the
    // rows themselves (j = 0) one match at a time: after match m, count[j]
    // holds the rows that differ from r in j of the matches 0..m.
    std::vector<uint32_t> store(static_cast<size_t>(PRIZE_LEVELS) * RESULT_COUNT, 0);
    uint32_t* count[PRIZE_LEVELS];
    for (int j = 0; j < PRIZE_LEVELS; ++j) count[j] = store.data() + static_cast<size_t>(j) * RESULT_COUNT;
    for (const Row& row : rows)
        if (ValidRow(row)) ++count[0][RowCode(row.data())];
    for (int m = 0; m < MATCHES; ++m) {
        ForEachTriple(m, [&count](uint32_t i0, uint32_t i1, uint32_t i2) {
            for (int j = PRIZE_LEVELS - 1; j > 0; --j) {
                uint32_t* c = count[j];
                const uint32_t* b = count[j - 1];
                const uint32_t b0 = b[i0];
                const uint32_t b1 = b[i1];
                const uint32_t b2 = b[i2];
                c[i0] += b1 + b2;
                c[i1] += b0 + b2;
                c[i2] += b0 + b1;
            }
        });
    }
    ForEachResult(model, [&](uint32_t code, const Prefix& p) {
        double payout = 0;
        int64_t best = 0;
        for (int k = 0; k < PRIZE_LEVELS; ++k) {
            const uint32_t own = count[k][code];
            best += own;
            if (best > 0) worth.atLeastProbability[k] += p.probability;
            if (own == 0) continue;
            worth.expectedRows[k] += p.probability * own;
            const double level = own * PayoutPerRow(model, k, model.publicRows * p.wrong[k], own);
            worth.expectedPayout[k] += p.probability * level;
            payout += level;
        }
        if (payout >= worth.cost) worth.winAtLeastStakeProbability += p.probability;
    });
    for (const double level : worth.expectedPayout) worth.expectedReturn += level;
    worth.returnRate = worth.expectedReturn / worth.cost;
    return worth;
}

std::vector<double> ReturnOfEveryRow(const WorthModel& model) {
    // layer[j][r]: what result r pays a lone row with exactly j wrong,
    // weighed by its chance. One match at a time, layer j takes layer j + 1
    // moved by one wrong sign in that match; after all 13 matches layer 0 at
    // a row's code holds the sum over the results within 3 wrong of it.
    std::vector<double> first(RESULT_COUNT);
    std::vector<double> store(static_cast<size_t>(PRIZE_LEVELS - 1) * RESULT_COUNT);
    double* layer[PRIZE_LEVELS] = {first.data()};
    for (int j = 1; j < PRIZE_LEVELS; ++j) layer[j] = store.data() + static_cast<size_t>(j - 1) * RESULT_COUNT;
    ForEachResult(model, [&](uint32_t code, const Prefix& p) {
        for (int k = 0; k < PRIZE_LEVELS; ++k)
            layer[k][code] = p.probability * PayoutPerRow(model, k, model.publicRows * p.wrong[k], 1);
    });
    for (int m = 0; m < MATCHES; ++m) {
        ForEachTriple(m, [&layer](uint32_t i0, uint32_t i1, uint32_t i2) {
            for (int j = 0; j < PRIZE_LEVELS - 1; ++j) {
                double* c = layer[j];
                const double* b = layer[j + 1];
                const double b0 = b[i0];
                const double b1 = b[i1];
                const double b2 = b[i2];
                c[i0] += b1 + b2;
                c[i1] += b0 + b2;
                c[i2] += b0 + b1;
            }
        });
    }
    return first;
}

double ReturnOfRowPlain(const WorthModel& model, const Row& row) {
    const std::vector<Row> lone{row};
    Row result = row;
    double sum = 0;
    // The result as it stands, then each match from `from` on changed to
    // either other sign, while wrong signs are left to give.
    auto around = [&](auto& self, int from, int left) -> void {
        const ResultFigures figures = FiguresOfResult(model, result.data(), lone);
        sum += figures.probability * figures.payout;
        if (left == 0) return;
        for (int m = from; m < MATCHES; ++m) {
            const auto at = static_cast<size_t>(m);
            for (int step = 1; step <= 2; ++step) {
                result[at] = static_cast<rows::Sign>((row[at] + step) % 3);
                self(self, m + 1, left - 1);
            }
            result[at] = row[at];
        }
    };
    around(around, 0, PRIZE_LEVELS - 1);
    return sum;
}

}  // namespace week
