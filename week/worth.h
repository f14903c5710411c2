// What rows are worth in the week's pool: the chance of each result, the
// public's expected winners at 13, 12, 11 and 10 right, the pools and the
// payout per row, and from them a system's expected return, weighed over all
// 3^13 results in double precision.
//
// A result or a row is identified by its code, the sum of sign x 3^match
// (rows::SIGN_1 = 0, SIGN_X = 1, SIGN_2 = 2; match 0 the lowest digit).
// Prize levels are indexed by the number of wrong signs: level 0 is 13 right,
// 1 is 12, 2 is 11, 3 is 10.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rows/rowsystem.h"
#include "week/weekfile.h"

namespace week {

constexpr uint32_t RESULT_COUNT = 1594323;  // 3^13
constexpr int PRIZE_LEVELS = 4;             // 13, 12, 11 and 10 right

using Row = std::array<rows::Sign, rows::MATCH_COUNT>;

// The code of a complete row (every sign 1, X or 2).
uint32_t RowCode(const rows::Sign row[rows::MATCH_COUNT]);
// The row of a code below RESULT_COUNT.
Row RowOfCode(uint32_t code);

// How a game pays: the part of the net sale paid back and its split over the
// prize levels (13 right first), and the smallest payout per row paid.
struct GameRules {
    double returnShare = 0.65;
    double split[PRIZE_LEVELS] = {0.40, 0.15, 0.12, 0.25};
    double minPayout = 15;  // kronor; a level that would pay less per row pays nothing
    double jackpot = 0;     // kronor added to the 13-right pool: a jackpot or money carried over
};

// The rules of the game a week file names (its productName, any case):
// Stryktipset, Europatipset; an empty name is Stryktipset. False for a game
// the program does not know.
bool RulesOfGame(std::string_view productName, GameRules& rules);

// The model of one week, from its file's own numbers.
struct WorthModel {
    double probability[rows::MATCH_COUNT][3] =
        {};                                   // of each result sign: normalised inverse odds, or the public's share
    double share[rows::MATCH_COUNT][3] = {};  // the public's play, normalised to add up to 1
    double netSale = 0;                       // kronor
    double rowPrice = 1;                      // kronor
    double publicRows = 0;                    // N = netSale / rowPrice
    GameRules rules;
    double pool[PRIZE_LEVELS] = {};  // returnShare x netSale x split, and the jackpot at 13 right
};

// The model of a week read well. False, with the problem named, when the
// week has no net sale or row price, a match has no public shares, or the
// rules are out of range (a split or return below 0 or above 100 %, the
// split adding up to more than 100 %, a negative minimum payout or jackpot).
bool ModelFromWeek(const WeekRead& week, const GameRules& rules, WorthModel& model, std::string& problem);

// One result as the model sees it.
struct ResultFigures {
    double probability = 0;                   // P(r)
    double publicWinners[PRIZE_LEVELS] = {};  // W_k(r): the public's expected rows with exactly k right
    double payoutPerRow[PRIZE_LEVELS] = {};   // pool / (W_k + own rows at k); 0 under the minimum
    int64_t ownRows[PRIZE_LEVELS] = {};       // the given rows with exactly k right
    double payout = 0;                        // the given rows' winnings on r: sum of own x payout per row
};

// The figures of result `result` (13 signs 1, X or 2) for the given rows
// (any number, also none: then payoutPerRow is that of one more row, i.e.
// pool / (W_k + 1)).
ResultFigures FiguresOfResult(const WorthModel& model, const rows::Sign result[rows::MATCH_COUNT],
                              const std::vector<Row>& rows);

// The payout per row of a level on a result where the public is expected to
// have `publicWinners` and the system has `ownRows` (at least 1 for a real
// payout) rows with that many right: 0 under the minimum.
double PayoutPerRow(const WorthModel& model, int level, double publicWinners, int64_t ownRows);

// What a set of rows is worth, weighed over every result.
struct SystemWorth {
    int64_t rows = 0;
    double cost = 0;                               // rows x rowPrice, kronor
    double atLeastProbability[PRIZE_LEVELS] = {};  // P(the best row has at least 13 - level right)
    double expectedRows[PRIZE_LEVELS] = {};        // expected rows with exactly 13 - level right
    double expectedPayout[PRIZE_LEVELS] = {};      // expected winnings of the level, kronor
    double expectedReturn = 0;                     // the sum of the levels' expected payouts
    double returnRate = 0;                         // expectedReturn / cost (0 without rows)
    double winAtLeastStakeProbability = 0;         // P(the winnings on the result >= cost)
};

// Rows with a sign other than 1, X or 2 are not accepted: every row given
// must be complete. Exact over all results; for 1008 rows well under a
// second. Memory: about 26 MB while it works.
SystemWorth WorthOfRows(const WorthModel& model, const std::vector<Row>& rows);

// The expected return of every one of the 3^13 rows as a lone row (itself
// counted among the winners), indexed by the row's code, in one pass over the
// results (about 50 MB while it works).
std::vector<double> ReturnOfEveryRow(const WorthModel& model);

// The expected return of one lone row, summed plainly over the 2,627 results
// within 3 wrong of it, each result's figures worked out on their own: the
// form ReturnOfEveryRow must agree with.
double ReturnOfRowPlain(const WorthModel& model, const Row& row);

}  // namespace week
