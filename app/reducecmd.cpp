#include "app/reducecmd.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/cliio.h"
#include "correct/reduce.h"
#include "platform/process.h"
#include "rows/rowfile.h"
#include "ui/session.h"

namespace app {

int ReduceCommand(const char* guardsText, const char* guaranteeText, const char* self) {
    rows::RowSystem sys;  // this command's system, as play1.pl1 holds it
    correct::GuardPattern guards{};
    std::string problem;
    if (!correct::ParseGuards(guardsText, guards, problem)) return UsageError(problem);
    int status = 0;
    long given = correct::GUARANTEE_DEFAULT;
    if (guaranteeText != nullptr && !CountOption("guarantee", guaranteeText, given, status)) return status;
    const auto guarantee = static_cast<int>(given);
    const std::string full = std::to_string(correct::FullSystemRows(guards));
    const std::string right = std::to_string(guarantee) + " right";
    const uint64_t bound = correct::ReducedRowsBound(guards, guarantee);
    if (bound > static_cast<uint64_t>(rows::MAX_ROWS))
        return DataError(correct::GuardsText(guards) + " needs at least " + std::to_string(bound) + " rows for " +
                         right + " (full system: " + full + " rows), more than the " + std::to_string(rows::MAX_ROWS) +
                         " a system holds; nothing changed");
    if (!LoadSystem(sys, false, status)) return status;
    ui::SetProgramDir(con::SelfPath(self).c_str());
    std::vector<correct::SystemRow> rows;
    correct::SystemRow missed{};
    bool proven = false;
    try {
        rows = correct::BuildReducedSystem(guards, guarantee, correct::DEFAULT_EFFORT, correct::KnownCodes());
        proven = !rows.empty() && correct::ProveReducedSystem(guards, guarantee, rows, &missed);
    } catch (const std::bad_alloc&) {
        return DataError("not enough memory to compute the system; nothing changed");
    }
    if (rows.empty())
        return DataError("no system of at most " + std::to_string(rows::MAX_ROWS) + " rows was found for " + right +
                         " (no system has fewer than " + std::to_string(bound) + " rows, the full system " + full +
                         "); nothing changed");
    if (!proven) {
        return DataError("the system found fails its proof at the result " + rows::RowText(missed) +
                         "; nothing changed");
    }
    sys.ClearAllRows();
    sys.RowCount = static_cast<int16_t>(rows.size());
    for (int r = 0; r < sys.RowCount; ++r)
        for (int m = 0; m < rows::MATCH_COUNT; ++m)
            sys.Cell(r, m) = rows[static_cast<size_t>(r)][static_cast<size_t>(m)];
    if (const int saved = SaveSystem(sys); saved != 0) return saved;
    std::printf("%s: %d rows for %s (%s), of a full system of %s rows\n", rows::ROW_FILE_NAME, sys.RowCount,
                right.c_str(), correct::GuardsText(guards).c_str(), full.c_str());
    std::printf("proven: each of the %s covered results has a row with at least %s\n", full.c_str(), right.c_str());
    if (Finish(0) != 0) std::fprintf(stderr, "radlot: %s: the system was saved all the same\n", rows::ROW_FILE_NAME);
    return 0;
}

}  // namespace app
