// Everything that lives for one run, put back to its state before start-up,
// so that the program can be run again in the same process (the tests do).
#include <cstring>

#include "correct/correct.h"
#include "generate/generator.h"
#include "help/help.h"
#include "rows/rowtable.h"
#include "shell/system.h"

void ResetRunState() {
    QuitRequested = 0;
    DataChanged = 0;
    CriticalErrorFlag = 0;
    ProgramDir.clear();
    RowCount = 0;
    std::memset(MatchOdds, 0, sizeof MatchOdds);
    std::memset(SettingsReserved, 0, sizeof SettingsReserved);
    std::memset(SignTargets, 0, sizeof SignTargets);
    std::memset(SignTolerances, 0, sizeof SignTolerances);
    ManualOddsMask = 0;
    TryCount = 25000;
    RandomState = 0;
    for (Sign& s : ResultRow) s = SIGN_X;
    HelpPage = 0;
}
