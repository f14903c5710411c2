#include "rows/safekeeping.h"

#include <unistd.h>

#include <algorithm>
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
    std::string folder;       // "" for this folder, else the folder with its '/'
    std::string temp;         // the temporary file there, this process's own
    std::string messageHead;  // for standard error: up to the file's name
    std::string messageTail;  // and after it
    std::string screenHead;   // for the system-error box: before the name
    std::vector<char> path;   // room for folder + name
};
Place Here;
Place HomeDir;
std::string FailedMessage;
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

// Writes the packed system to the first place that takes it, under the first
// free name there: a recovery file already there (kept for later, or left by
// another run) is never replaced. Null when no place took it.
Place* WriteRecovery(size_t size) {
    for (Place* place : {&Here, &HomeDir}) {
        if (place->temp.empty()) continue;
        if (!files::WriteNewFromHandler(place->temp.c_str(), Packed, size, CurrentMode)) continue;
        char* const name = place->path.data() + place->folder.size();
        std::memcpy(place->path.data(), place->folder.data(), place->folder.size());
        for (int n = 1; n <= MAX_RECOVERY_FILES; ++n) {
            PutRecoveryName(name, n);
            const files::Placed placed = files::RenameNew(place->temp.c_str(), place->path.data());
            if (placed == files::PLACED) {
                std::memcpy(KeptName, name, NAME_ROOM);
                return place;
            }
            if (placed == files::NOT_PLACED) break;
        }
        files::RemoveFromHandler(place->temp.c_str());
    }
    return nullptr;
}

con::LastWords WordsFor(const Place* place) {
    if (place == nullptr) return con::LastWords{FailedMessage.c_str(), "Kunde inte sparas!"};
    const size_t name = std::strlen(KeptName);
    char* out = KeptMessage.data();
    const char* end = out + KeptMessage.size() - 1;
    out = Append(out, end, place->messageHead);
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
        return con::Utf8ToCp437("Här kan inget skrivas; sparat i ~/" + name + ". Tryck på en tangent..");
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
    CurrentMode = files::NewFileMode();
    Here = Place{};
    Here.temp = std::string(RECOVERY_FILE_NAME) + ".tmp" + pid;
    Here.messageHead =
        "radlot: the system had changes that were not saved; it was kept in " + folder + files::FOLDER_SEPARATOR;
    Here.messageTail = ", which the next start there offers to take\n";
    Here.screenHead = "Sparat i ";
    HomeDir = Place{};
    if (!home.empty() && home != here) {
        HomeDir.folder = home + files::FOLDER_SEPARATOR;
        HomeDir.temp = HomeDir.folder + RECOVERY_FILE_NAME + ".tmp" + pid;
        HomeDir.messageHead = "radlot: the system had changes that were not saved, and nothing can be written in " +
                              folder + "; it was kept in " + HomeDir.folder;
        HomeDir.messageTail = " (copy it to " + folder + " to be offered it there)\n";
        HomeDir.screenHead = "Sparat i ~/";
    }
    size_t longest = 0;
    for (Place* place : {&Here, &HomeDir}) {
        place->path.assign(place->folder.size() + NAME_ROOM, '\0');
        longest = std::max(longest, place->messageHead.size() + place->messageTail.size());
    }
    KeptMessage.assign(longest + NAME_ROOM + 1, '\0');
    FailedMessage = "radlot: the system had changes that were not saved, and they are lost: neither " + folder +
                    (home.empty() || home == here ? std::string() : " nor " + home) + " can be written\n";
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
