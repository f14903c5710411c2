// Reduced systems as `radlot reduce` computes them: for each pattern the
// time to build and prove the system (with the R-system tables and the record
// codes from data/), its rows, the rows of plain greedy beside them (the row
// that holds most of what is not yet held, until all is), the sphere-covering
// bound, and where the covering-code literature or the operator's R-systems
// give a size, that size as "best" with its source in the label.
//
// ReduceSweep/...: every shape (f full and h half guards, 10 to 12 right)
// whose bound fits a system, against the rows the command gave before the
// record codes came ("before"); the label says GREW where it gives more now,
// and ABOVE where it gives more than the operator's R-system of the guards.
//
//   scripts/bench --benchmark_filter=Reduce
#include <benchmark/benchmark.h>

#include <string>

#include "correct/covering.h"
#include "correct/reduce.h"
#include "ui/session.h"

#ifndef RADLOT_DATA_DIR
#define RADLOT_DATA_DIR "data"
#endif

namespace {

struct Pattern {
    int fulls;
    int halves;
    int guarantee;
    int best;           // the best known size, 0 for none
    const char* known;  // where it comes from, or ""
};

// The first nine are the records the command is held to.
const Pattern PATTERNS[] = {
    {8, 0, 12, 486, "K3(8,1), Fernandes and Rechtschaffen 1983"},
    {9, 0, 11, 219, "K3(9,2), Keri's tables"},
    {10, 0, 11, 555, "K3(10,2), Keri's tables"},
    {9, 0, 10, 54, "K3(9,3), Keri's tables"},
    {10, 0, 10, 105, "K3(10,3), Keri's tables"},
    {11, 0, 10, 243, "K3(11,3), Keri's tables"},
    {12, 0, 10, 657, "K3(12,3), Keri's tables"},
    {0, 13, 12, 704, "K2(13,1), Keri's tables"},
    {9, 1, 11, 438, "K3(9,2) doubled"},
    {4, 0, 12, 9, "K3(4,1)"},
    {5, 0, 12, 27, "K3(5,1)"},
    {6, 0, 12, 73, "K3(6,1)=71-73"},
    {7, 0, 12, 186, "K3(7,1)=156-186"},
    {0, 10, 12, 120, "K2(10,1)=107-120"},
    {4, 4, 12, 144, "R-system 4-4-144"},
    {5, 3, 12, 0, ""},
    {5, 0, 11, 8, "K3(5,2)"},
    {7, 0, 11, 36, "R-system 7-0-36"},
    {8, 0, 11, 81, "R-system 8-0-81"},
    {11, 0, 11, 729, "K3(11,2), Golay"},
    {5, 5, 11, 108, "R-system 5-5-108"},
    {6, 3, 11, 72, "R-system 6-3-72"},
    {6, 4, 11, 0, ""},
    {7, 2, 11, 108, "R-system 7-2-108"},
    {4, 8, 11, 0, ""},
    {9, 2, 11, 0, ""},
    {6, 6, 10, 0, ""},
    {7, 2, 10, 34, "R-system 7-2-34"},
    {8, 5, 10, 0, ""},
    {10, 3, 10, 0, ""},
    {13, 0, 10, 0, ""},
};

struct SweepEntry {
    int fulls;
    int halves;
    int guarantee;
    int before;  // rows the command gave before the record codes; 0 for none
};

const SweepEntry SWEEP[] = {
#include "../tools/reducesweep.inc"
};

// The operator's published R-systems: guards, guarantee and rows.
struct RSystem {
    int fulls;
    int halves;
    int guarantee;
    int rows;
};

const RSystem R_SYSTEMS[] = {
#include "../tools/rsystems.inc"
};

correct::GuardPattern GuardsOf(const Pattern& p) {
    correct::GuardPattern g{};
    for (int m = 0; m < rows::MATCH_COUNT; ++m) g[m] = m < p.fulls ? 7 : m < p.fulls + p.halves ? 3 : 1;
    return g;
}

std::vector<correct::cover::KnownCode> Known() {
    const std::string saved = ui::ProgramDir();
    ui::SetProgramDir((std::string(RADLOT_DATA_DIR) + "/radlot").c_str());
    std::vector<correct::cover::KnownCode> known = correct::KnownCodes();
    ui::SetProgramDir((saved + "radlot").c_str());
    return known;
}

void Reduce(benchmark::State& state, Pattern p) {
    const std::vector<correct::cover::KnownCode> tables = Known();
    const correct::GuardPattern guards = GuardsOf(p);
    const correct::cover::Shape shape{p.fulls, p.halves, rows::MATCH_COUNT - p.guarantee};
    size_t rows = 0;
    bool proven = false;
    for (auto _ : state) {
        const std::vector<correct::SystemRow> system =
            correct::BuildReducedSystem(guards, p.guarantee, correct::DEFAULT_EFFORT, tables);
        proven = !system.empty() && correct::ProveReducedSystem(guards, p.guarantee, system);
        rows = system.size();
    }
    state.counters["rows"] = static_cast<double>(rows);  // 0: none of at most 1008 rows found
    state.counters["bound"] = static_cast<double>(correct::cover::SphereBound(shape));
    state.counters["best"] = p.best;  // 0: none known
    state.counters["before"] = 0;     // the sweep's counters, for one table of both
    state.counters["R-system"] = 0;
    // Greedy over more than about a billion ball points takes minutes.
    const bool greedy = correct::cover::SpaceSize(shape) * correct::cover::BallSize(shape) <= 1'200'000'000;
    state.counters["greedy"] = greedy ? static_cast<double>(correct::cover::GreedyCover(shape).size()) : -1;
    state.counters["full"] = static_cast<double>(correct::cover::SpaceSize(shape));
    state.SetLabel(std::string(proven      ? "proven"
                               : rows == 0 ? "refused"
                                           : "NOT PROVEN") +
                   (p.best > 0 && rows > static_cast<size_t>(p.best) ? ", ABOVE BEST" : "") +
                   (p.known[0] != '\0' ? std::string(", ") + p.known : std::string()));
}

void Sweep(benchmark::State& state, SweepEntry e) {
    const std::vector<correct::cover::KnownCode> tables = Known();
    const Pattern p{e.fulls, e.halves, e.guarantee, 0, ""};
    const correct::GuardPattern guards = GuardsOf(p);
    size_t rows = 0;
    bool proven = false;
    for (auto _ : state) {
        const std::vector<correct::SystemRow> system =
            correct::BuildReducedSystem(guards, p.guarantee, correct::DEFAULT_EFFORT, tables);
        proven = !system.empty() && correct::ProveReducedSystem(guards, p.guarantee, system);
        rows = system.size();
    }
    int operatorRows = 0;
    for (const RSystem& r : R_SYSTEMS)
        if (r.fulls == e.fulls && r.halves == e.halves && r.guarantee == e.guarantee &&
            (operatorRows == 0 || r.rows < operatorRows))
            operatorRows = r.rows;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["before"] = e.before;
    state.counters["R-system"] = operatorRows;  // 0: none published
    const correct::cover::Shape shape{e.fulls, e.halves, rows::MATCH_COUNT - e.guarantee};
    state.counters["bound"] = static_cast<double>(correct::cover::SphereBound(shape));
    state.counters["full"] = static_cast<double>(correct::cover::SpaceSize(shape));
    state.counters["greedy"] = -1;  // not run in the sweep
    state.counters["best"] = 0;
    const bool grew = e.before == 0 ? false : rows == 0 || rows > static_cast<size_t>(e.before);
    const bool above = operatorRows > 0 && (rows == 0 || rows > static_cast<size_t>(operatorRows));
    state.SetLabel(std::string(proven      ? "proven"
                               : rows == 0 ? "none"
                                           : "NOT PROVEN") +
                   (grew ? ", GREW" : "") + (above ? ", ABOVE R-system" : ""));
}

const bool REGISTERED = [] {
    for (const Pattern& p : PATTERNS) {
        const std::string name = "Reduce/" + std::to_string(p.fulls) + "full_" + std::to_string(p.halves) + "half_G" +
                                 std::to_string(p.guarantee);
        benchmark::RegisterBenchmark(name.c_str(), Reduce, p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    }
    for (const SweepEntry& e : SWEEP) {
        const std::string name = "ReduceSweep/" + std::to_string(e.fulls) + "full_" + std::to_string(e.halves) +
                                 "half_G" + std::to_string(e.guarantee);
        benchmark::RegisterBenchmark(name.c_str(), Sweep, e)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    }
    return true;
}();

}  // namespace
