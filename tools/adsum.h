// Constructions of ternary covering codes for mkcovers, each with the search
// that finds its parts offline:
//  - the amalgamated direct sum: a code A of length n glued on its last
//    coordinate to a code B glued on its first one,
//    {(a, v, b) : (a, v) in A, (v, b) in B}, length n + m - 1, and the search
//    for an A whose sum with the ternary Hamming code [4,2] (or a sum of it
//    with itself) covers its space one radius further than A alone;
//  - the matrix method over GF(3): the words whose syndromes under a
//    parity-check matrix lie in a few cosets, a linear code for one;
//  - unions of orbits of a small group of translations, over full and half
//    coordinates, searched with weights that grow on what is left uncovered.
#pragma once

#include <cstdint>
#include <vector>

#include "correct/covering.h"

namespace adsum {

using correct::cover::Shape;
using correct::cover::Word;

// A ternary code of `length` full coordinates, in the covering library's
// words (coordinate k's value in bits 2k and 2k + 1).
struct Code {
    int length = 0;
    std::vector<Word> words;
};

// The ternary Hamming code [4,2]: 9 words, radius 1, perfect; each value of
// its first coordinate has 3 of them.
Code Hamming();

// The sum of a and b, a glued on its last coordinate, b on its first.
Code Glue(const Code& a, const Code& b);

// A code of `length` coordinates and `size` words whose sum with b covers
// at radius `radius`: a weighted tabu search from a fixed seed (each move
// takes a word of A one value over so that it covers a point left
// uncovered), at most `steps` moves per start and `starts` starts, each
// start from the words of `startWords` and random ones. Empty when none was found.
Code SearchPart(int length, int size, const Code& b, int radius, uint64_t seed, uint64_t steps, int starts,
                bool verbose, const std::vector<Word>& startWords = {});

// The matrix method over GF(3): a parity-check matrix of `rows` rows and
// `columns` columns, each column as digits of base 3, lowest first, the
// first `rows` columns the unit ones; and the syndromes (leaders) of the
// cosets the code takes, whose translates of the syndromes of the words
// within the radius of 0 cover every syndrome. One leader, 0: a linear code.
struct Cosets {
    std::vector<uint32_t> check;
    std::vector<uint32_t> leaders;
};

// Columns drawn at random from a fixed seed, and the leaders greedily from 0,
// until at most `cosets` leaders cover. Empty when none of `tries` does.
Cosets SearchCosets(int rows, int columns, int radius, int cosets, uint64_t seed, uint64_t tries);
// The maps in a fixed order instead of drawn: the first column after the
// unit ones through every weight (all ones on its lowest digits: up to the
// order and the signs of the unit coordinates every column is one of them),
// each later column through every value, from map `first` on for at most
// `maps` maps. For each map a local search for `cosets` leaders from a fixed
// seed: a syndrome left uncovered is picked, and a leader moves to cover it,
// the best of a sample of such moves, or now and then the sample's best
// even where it uncovers more; at most `steps` moves. Empty when no map's
// leaders cover, or for more than MAX_COORDS columns; `verbose` prints each
// map that leaves fewer uncovered than the ones before it.
Cosets SweepCosets(int rows, int columns, int radius, int cosets, uint64_t steps, uint64_t seed, uint64_t first,
                   uint64_t maps, bool verbose);
// Every word whose syndrome is a leader's.
Code CosetCode(int rows, int columns, const Cosets& cosets);

// A code that is a union of orbits of the group of translations that
// `generators` span (each a word of the shape: a ternary vector on the full
// coordinates, which has order 3, a flip of some half coordinates, or both),
// searched from a fixed seed. Translations move no word onto itself, so every
// orbit has the group's size, and a union of orbits covers a word exactly
// when it covers the word's whole orbit: the search runs on the orbits. It is
// a weighted tabu search: each step takes an orbit left uncovered, and of the
// moves that take one orbit of the code out and put in one that covers it,
// the move that leaves the least weight uncovered; an orbit taken out does
// not come back for a few steps; then every orbit left uncovered weighs one
// more. At most `steps` steps.
struct OrbitRun {
    std::vector<Word> words;  // the code's words in order; empty when none covered
    uint64_t steps = 0;       // the steps taken
    uint64_t fewest = 0;      // the fewest orbits left uncovered on the way
};
// An empty run (no words, fewest 0) for a shape, generators or a number of
// orbits out of range, or an orbit graph larger than ORBIT_GRAPH_ENTRIES.
constexpr uint64_t ORBIT_GRAPH_ENTRIES = 60'000'000;
OrbitRun SearchOrbits(const Shape& shape, const std::vector<Word>& generators, int orbits, uint64_t seed,
                      uint64_t steps);

}  // namespace adsum
