#include "rows/safekeeping.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/files.h"
#include "rows/rowfile.h"
#include "ui/keyboard.h"
#include "ui/session.h"

namespace rows {

namespace {

// How far the numbered names go: play1-999.sav, play1.old999.
constexpr int MAX_RECOVERY_FILES = 999;
constexpr int MAX_OLD_FILES = 999;
// Room for the longest recovery file name and its end.
constexpr size_t NAME_ROOM = 16;
// How many temporary names a recovery write tries: play1.sav.tmp<PID>, then
// play1.sav.tmp<PID>-1 .. -9 (an earlier process of the same number, killed
// while it wrote, may have left the first).
constexpr int MAX_TEMP_NAMES = 10;

// Writes the n-th recovery file's name (play1.sav, play1-2.sav, ...) into out
// (NAME_ROOM bytes), with its terminating NUL. Safe in a signal handler.
void PutRecoveryName(char* out, int n) {
    size_t at = 0;
    for (const char* p = "play1"; *p != '\0'; ++p) out[at++] = *p;
    if (n > 1) {
        char digits[4];
        int count = 0;
        for (; n > 0 && count < 4; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
        out[at++] = '-';
        while (count > 0) out[at++] = digits[--count];
    }
    for (const char* p = ".sav"; *p != '\0'; ++p) out[at++] = *p;
    out[at] = '\0';
}

std::string RecoveryName(int n) {
    char name[NAME_ROOM];
    PutRecoveryName(name, n);
    return name;
}

// Appends text to out, never past its end; safe in a signal handler.
char* Append(char* out, const char* end, const char* text, size_t length) {
    const size_t room = static_cast<size_t>(end - out);
    const size_t n = length < room ? length : room;
    std::memcpy(out, text, n);
    return out + n;
}
char* Append(char* out, const char* end, const std::string& text) { return Append(out, end, text.data(), text.size()); }

// A folder the recovery file may go to, and everything the hook needs there,
// made at start: a signal handler may not allocate, format or look anything
// up.
struct Place {
    std::string folder;          // "" for this folder, else the folder with its '/'
    std::string temp;            // the first temporary file's name there, this process's own
    std::string messageHead;     // for standard error: up to the file's name (or the reason)
    std::string messageMiddle;   // elsewhere than here: after why not here, up to the name
    std::string messageTail;     // after the name
    std::string screenHead;      // for the system-error box: before the name
    std::vector<char> path;      // room for folder + name
    std::vector<char> tempPath;  // room for temp + "-N"
    // Why nothing could be kept there, for the words that say so.
    std::string cannotWrite;        // "... cannot be written in FOLDER (": the system's reason follows
    std::string tempsTaken;         // every temporary name is taken
    std::string namesTaken;         // every recovery file name is taken
    const char* failure = nullptr;  // which of them, as last found
    int error = 0;                  // the system's reason with cannotWrite
};
Place Here;
Place HomeDir;
// The system's words for each reason (strerror), made at start: a handler
// may not ask for them.
std::vector<std::string> ErrorTexts;
std::vector<char> FailedMessage;
bool Prepared = false;
unsigned CurrentMode = 0600;
uint8_t Packed[ROW_FILE_MAX_SIZE];
// The name the recovery file got, and the words that tell it.
char KeptName[NAME_ROOM];
std::vector<char> KeptMessage;
char ScreenText[NAME_ROOM + 16];
// The system and session of the run, kept from PrepareSafekeeping to
// EndSafekeeping: a signal handler is handed nothing.
const RowSystem* GuardedSystem = nullptr;
const ui::Session* CurrentSession = nullptr;

// Writes the temporary file of a place, under the first of its temporary
// names that is free; false when none took it, with why in the place.
bool WriteTemp(Place& place, size_t size) {
    const size_t length = place.temp.size();
    std::memcpy(place.tempPath.data(), place.temp.data(), length);
    for (int t = 0; t < MAX_TEMP_NAMES; ++t) {
        place.tempPath[length] = t == 0 ? '\0' : '-';
        place.tempPath[length + 1] = static_cast<char>('0' + t);
        place.tempPath[length + 2] = '\0';
        if (files::WriteNewFromHandler(place.tempPath.data(), Packed, size, CurrentMode)) return true;
        if (errno != EEXIST) {
            place.failure = place.cannotWrite.c_str();
            place.error = errno;
            return false;
        }
    }
    place.failure = place.tempsTaken.c_str();
    return false;
}

// Writes the packed system to the first place that takes it, under the first
// free name there: a recovery file already there (kept for later, or left by
// another run) is never replaced. Null when no place took it; each place
// tried then knows why.
Place* WriteRecovery(size_t size) {
    for (Place* place : {&Here, &HomeDir}) {
        place->failure = nullptr;
        if (place->temp.empty()) continue;
        if (!WriteTemp(*place, size)) continue;
        char* const name = place->path.data() + place->folder.size();
        std::memcpy(place->path.data(), place->folder.data(), place->folder.size());
        place->failure = place->namesTaken.c_str();
        for (int n = 1; n <= MAX_RECOVERY_FILES; ++n) {
            PutRecoveryName(name, n);
            const files::Placed placed = files::RenameNew(place->tempPath.data(), place->path.data());
            if (placed == files::PLACED) {
                std::memcpy(KeptName, name, NAME_ROOM);
                place->failure = nullptr;
                return place;
            }
            if (placed == files::NOT_PLACED) {
                place->failure = place->cannotWrite.c_str();
                place->error = errno;
                break;
            }
        }
        files::RemoveFromHandler(place->tempPath.data());
    }
    return nullptr;
}

// Appends why nothing could be kept at a place; safe in a signal handler.
char* AppendFailure(char* out, const char* end, const Place& place) {
    if (place.failure == nullptr) return out;
    out = Append(out, end, place.failure, std::strlen(place.failure));
    if (place.failure != place.cannotWrite.c_str()) return out;
    const bool known = place.error > 0 && static_cast<size_t>(place.error) < ErrorTexts.size();
    const char* text = known ? ErrorTexts[static_cast<size_t>(place.error)].c_str() : "unknown error";
    out = Append(out, end, text, std::strlen(text));
    return Append(out, end, ")", 1);
}

con::LastWords WordsFor(const Place* place) {
    if (place == nullptr) {
        char* out = FailedMessage.data();
        const char* end = out + FailedMessage.size() - 1;
        static constexpr char LOST[] = "radlot: the system had changes that were not saved, and they are lost: ";
        out = Append(out, end, LOST, sizeof LOST - 1);
        out = AppendFailure(out, end, Here);
        if (HomeDir.failure != nullptr) {
            out = Append(out, end, "; ", 2);
            out = AppendFailure(out, end, HomeDir);
        }
        out = Append(out, end, "\n", 1);
        *out = '\0';
        return con::LastWords{FailedMessage.data(), "Kunde inte sparas!"};
    }
    const size_t name = std::strlen(KeptName);
    char* out = KeptMessage.data();
    const char* end = out + KeptMessage.size() - 1;
    out = Append(out, end, place->messageHead);
    // Kept elsewhere than here: why not here.
    if (place != &Here) {
        out = AppendFailure(out, end, Here);
        out = Append(out, end, place->messageMiddle);
    }
    out = Append(out, end, KeptName, name);
    out = Append(out, end, place->messageTail);
    *out = '\0';
    char* screen = ScreenText;
    const char* screenEnd = ScreenText + sizeof ScreenText - 1;
    screen = Append(screen, screenEnd, place->screenHead);
    screen = Append(screen, screenEnd, KeptName, name);
    *screen = '\0';
    return con::LastWords{KeptMessage.data(), ScreenText};
}

// Keeps the system in a recovery file now, and answers what to tell on the
// status line (code page 437).
std::string KeepNow(const RowSystem& sys) {
    const Place* place = WriteRecovery(PackRowFile(sys, Packed));
    const std::string name = KeptName;
    if (place == &Here) return con::Utf8ToCp437("Systemet sparades i " + name + ". Tryck på en tangent..");
    if (place == &HomeDir)
        return con::Utf8ToCp437("Kunde inte sparas här; sparat i ~/" + name + ". Tryck på en tangent..");
    return "Systemet kunde inte sparas, varken här eller i ~/. Tryck på en tangent.."_cp;
}

// The system goes to a recovery file instead of play1.pl1, and the user is
// told where.
void KeepInstead(const RowSystem& sys, const ui::Session& session) {
    if (!Prepared) PrepareSafekeeping(sys, session);
    const std::string told = KeepNow(sys);
    EndSafekeeping();
    ui::ShowStatus(1, told.c_str(), true);
}

void Tell(const std::string& utf8) { ui::ShowStatus(1, con::Utf8ToCp437(utf8).c_str(), true); }

// A recovery file found at start, as read.
struct Found {
    std::string name;
    files::Stamp stamp;
};

// Makes the recovery file play1.pl1, the previous play1.pl1 kept under the
// first free old name; true when done and loaded, with what to tell in told.
bool Take(RowSystem& sys, const Found& found, std::string& told) {
    const files::WriteLock turn(ROW_FILE_LOCK_NAME, ROW_FILE_LOCK_WAIT_MS);
    if (turn.State() == files::LOCK_BUSY) {
        Tell("play1.pl1 är upptagen; " + found.name + " ligger kvar. Tryck på en tangent..");
        return false;
    }
    if (!turn.Held()) {
        Tell("play1.pl1.lock kan inte låsas; " + found.name + " ligger kvar. Tryck på en tangent..");
        return false;
    }
    ClearLeftTemps();
    // Only the file that was read and offered, never what stands there now
    // in its place (a link put there meanwhile).
    if (!files::IsSameFile(found.name.c_str(), found.stamp)) {
        Tell(found.name + " kunde inte tas; allt ligger kvar. Tryck på en tangent..");
        return false;
    }
    std::string old;
    if (files::Exists(ROW_FILE_NAME)) {
        files::Placed placed = files::NAME_TAKEN;
        for (int n = 1; n <= MAX_OLD_FILES && placed == files::NAME_TAKEN; ++n) {
            old = n == 1 ? std::string(OLD_ROW_FILE_NAME) : OLD_ROW_FILE_NAME + std::to_string(n);
            placed = files::RenameNew(ROW_FILE_NAME, old.c_str());
        }
        if (placed == files::NAME_TAKEN) {
            Tell("play1.old..play1.old" + std::to_string(MAX_OLD_FILES) +
                 " finns redan; allt ligger kvar. Tryck på en tangent..");
            return false;
        }
        if (placed != files::PLACED) {
            Tell("play1.pl1 kunde inte byta namn; " + found.name + " ligger kvar. Tryck på en tangent..");
            return false;
        }
    }
    if (files::RenameNew(found.name.c_str(), ROW_FILE_NAME) != files::PLACED) {
        if (!old.empty()) files::RenameNew(old.c_str(), ROW_FILE_NAME);
        Tell(found.name + " kunde inte tas; allt ligger kvar. Tryck på en tangent..");
        return false;
    }
    LoadRowFile(sys);
    told = con::Utf8ToCp437("Systemet i " + found.name + " är nu play1.pl1" +
                            (old.empty() ? "." : "; det förra ligger i " + old + "."));
    return true;
}

}  // namespace

void PrepareSafekeeping(const RowSystem& sys, const ui::Session& session) {
    const std::string pid = std::to_string(static_cast<long>(getpid()));
    const std::string here = files::CurrentFolder();
    const std::string home = files::HomeFolder();
    const std::string folder = here.empty() ? std::string("this folder") : here;
    const std::string tempBase = std::string(RECOVERY_FILE_NAME) + ".tmp";
    CurrentMode = files::NewFileMode();
    if (ErrorTexts.empty())
        for (int e = 0; e < 256; ++e) ErrorTexts.emplace_back(std::strerror(e));
    const auto reasons = [&pid, &tempBase](Place& place, const std::string& where) {
        place.cannotWrite = "nothing can be written in " + where + " (";
        place.tempsTaken = "the temporary names " + tempBase + pid + " and " + tempBase + pid + "-1 .. -" +
                           std::to_string(MAX_TEMP_NAMES - 1) + " in " + where + " are all taken";
        place.namesTaken = std::string(RECOVERY_FILE_NAME) + " and play1-2.sav .. play1-" +
                           std::to_string(MAX_RECOVERY_FILES) + ".sav in " + where + " are all taken";
        place.failure = nullptr;
        place.error = 0;
    };
    Here = Place{};
    Here.temp = tempBase + pid;
    Here.messageHead =
        "radlot: the system had changes that were not saved; it was kept in " + folder + files::FOLDER_SEPARATOR;
    Here.messageTail = ", which the next start there offers to take\n";
    Here.screenHead = "Sparat i ";
    reasons(Here, folder);
    HomeDir = Place{};
    if (!home.empty() && home != here) {
        HomeDir.folder = home + files::FOLDER_SEPARATOR;
        HomeDir.temp = HomeDir.folder + tempBase + pid;
        HomeDir.messageHead = "radlot: the system had changes that were not saved; ";
        HomeDir.messageMiddle = ", so it was kept in " + HomeDir.folder;
        HomeDir.messageTail = " (copy it to " + folder + " to be offered it there)\n";
        HomeDir.screenHead = "Sparat i ~/";
        reasons(HomeDir, home);
    }
    size_t longestError = 0;
    for (const std::string& text : ErrorTexts) longestError = std::max(longestError, text.size());
    const auto longestFailure = [longestError](const Place& place) {
        return std::max(
            {place.cannotWrite.size() + longestError + 1, place.tempsTaken.size(), place.namesTaken.size()});
    };
    size_t longest = 0;
    for (Place* place : {&Here, &HomeDir}) {
        place->path.assign(place->folder.size() + NAME_ROOM, '\0');
        place->tempPath.assign(place->temp.size() + 3, '\0');
        longest = std::max(longest, place->messageHead.size() + longestFailure(Here) + place->messageMiddle.size() +
                                        place->messageTail.size());
    }
    KeptMessage.assign(longest + NAME_ROOM + 1, '\0');
    FailedMessage.assign(128 + longestFailure(Here) + longestFailure(HomeDir), '\0');
    // What earlier runs left: temporary files of recovery writes that were
    // killed part way, whose process no longer runs this program.
    files::RemoveOrphanTemps(Here.temp.substr(0, Here.temp.size() - pid.size()).c_str());
    if (!HomeDir.temp.empty())
        files::RemoveOrphanTemps(HomeDir.temp.substr(0, HomeDir.temp.size() - pid.size()).c_str());
    GuardedSystem = &sys;
    CurrentSession = &session;
    Prepared = true;
    con::SetLastWordsHook(KeepUnsavedSystem);
}

void EndSafekeeping() {
    con::SetLastWordsHook(nullptr);
    Prepared = false;
    GuardedSystem = nullptr;
    CurrentSession = nullptr;
}

con::LastWords KeepUnsavedSystem() {
    if (!Prepared || !CurrentSession->DataChanged) return {};
    const size_t size = PackRowFile(*GuardedSystem, Packed);
    if (SystemAsInFile(Packed, size)) return {};
    return WordsFor(WriteRecovery(size));
}

void AskSaveOnExit(const RowSystem& sys, const ui::Session& session) {
    if (!session.DataChanged) return;
    ui::ShowStatus(1, "Skall data sparas (J/N)?", false);
    if (ui::WaitForLetter('j', 'n') != 'j') {
        EndSafekeeping();  // the user's choice: nothing to keep
        return;
    }
    bool overwrite = false;
    for (;;) {
        // The check and the write are one step that no other writer comes
        // between; the lock is not held while the user answers.
        files::WriteLock turn(ROW_FILE_LOCK_NAME, ROW_FILE_LOCK_WAIT_MS);
        if (turn.State() == files::LOCK_BUSY) {
            ui::ShowStatus(1, "play1.pl1 är upptagen av ett annat program. Tryck på en tangent.."_cp, true);
            KeepInstead(sys, session);
            return;
        }
        if (!turn.Held()) {
            // No turn at all: writing without one could lose another
            // writer's save, or this one.
            ui::ShowStatus(1, "play1.pl1.lock kan inte låsas; play1.pl1 skrivs inte. Tryck på en tangent.."_cp, true);
            KeepInstead(sys, session);
            return;
        }
        ClearLeftTemps();
        if (overwrite || !RowFileChangedElsewhere()) {
            SaveRowFile(sys);
            return;
        }
        turn.Release();
        ui::ShowStatus(1, "play1.pl1 har ändrats av ett annat program. Skriva över den (J/N)?"_cp, false);
        if (ui::WaitForLetter('j', 'n') != 'j') {
            // The other program's file stays; this run's system goes where
            // the next start offers it.
            KeepInstead(sys, session);
            return;
        }
        overwrite = true;
    }
}

bool OfferRecovery(RowSystem& sys, std::string& told) {
    told.clear();
    std::vector<Found> offers;
    for (int n = 1; n <= MAX_RECOVERY_FILES; ++n) {
        const std::string name = RecoveryName(n);
        if (!files::Exists(name.c_str())) continue;
        // Only a regular file is taken: a link there would make play1.pl1 a
        // link, and the next save would write where it points.
        if (!files::IsRegularFile(name.c_str())) {
            Tell(name + " är ingen vanlig fil och används inte. Tryck på en tangent..");
            continue;
        }
        std::vector<uint8_t> content;
        Found found{name, {}};
        const files::Result read = files::ReadOwnFile(name.c_str(), ROW_FILE_MAX_SIZE, content, found.stamp);
        if (read == files::MISSING) continue;
        if (read != files::DONE || !RowFileContentUsable(content.data(), content.size())) {
            Tell(name + " kan inte läsas och används inte. Tryck på en tangent..");
            continue;
        }
        offers.push_back(found);
    }
    // The newest first: the system the user worked on last.
    std::stable_sort(offers.begin(), offers.end(),
                     [](const Found& a, const Found& b) { return a.stamp.modifiedNs > b.stamp.modifiedNs; });
    for (const Found& found : offers) {
        const std::string question = "Ett osparat system från " + files::ModifiedText(found.stamp) + " finns i " +
                                     found.name + ". Ta det (J/N)?";
        ui::ShowStatus(1, con::Utf8ToCp437(question).c_str(), false);
        const bool take = ui::WaitForLetter('j', 'n') == 'j';
        ui::ClearStatusLine();
        if (take) return Take(sys, found, told);
    }
    return false;
}

}  // namespace rows
