#include "rows/rowfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/le16.h"
#include "platform/signals.h"
#include "rows/rowsystem.h"
#include "ui/session.h"

namespace rows {

namespace {

constexpr size_t MAX_FILE_SIZE = ROW_FILE_MAX_SIZE;

// play1.pl1 as this run read or wrote it last, to know when another program
// has written it since.
files::Stamp FileStamp;
// The system as it stands in that file (or the defaults, when there was none),
// to know whether the one in memory would be lost. Fixed storage: a signal
// handler compares against it.
uint8_t Filed[ROW_FILE_MAX_SIZE];
size_t FiledSize = 0;

void RememberFiled(const RowSystem& sys) { FiledSize = PackRowFile(sys, Filed); }

bool InRange(int16_t v, int low, int high) { return v >= low && v <= high; }

// True when the content holds a whole system whose every value the program
// can work with: the row count fits the table, every cell is a sign or empty,
// and the settings lie within what their entries allow. When it does not and
// problem is given, problem tells the first thing wrong.
bool ContentUsable(const uint8_t* data, size_t size, std::string* problem = nullptr) {
    const auto fail = [problem](const char* format, int a = 0, int b = 0, int c = 0) {
        if (problem != nullptr) {
            char text[120];
            std::snprintf(text, sizeof text, format, a, b, c);
            *problem = text;
        }
        return false;
    };
    if (size < SETTINGS_BLOCK_SIZE)
        return fail("shorter than its settings block (%d of %d bytes)", static_cast<int>(size), SETTINGS_BLOCK_SIZE);
    const int16_t rows = le16::GetSigned(data + SETTINGS_ROW_COUNT_AT);
    if (!InRange(rows, 2, MAX_ROWS)) return fail("row count %d is outside 2..%d", rows, MAX_ROWS);
    const size_t whole = SETTINGS_BLOCK_SIZE + static_cast<size_t>(rows) * ROW_FILE_ROW_SIZE;
    if (size < whole)
        return fail("ends in row %d of %d", static_cast<int>((size - SETTINGS_BLOCK_SIZE) / ROW_FILE_ROW_SIZE) + 1,
                    rows);
    for (size_t i = 0; i < size_t{MATCH_COUNT} * 3; ++i)
        if (!InRange(le16::GetSigned(data + SETTINGS_ODDS_AT + 2 * i), 0, 1000))
            return fail("the odds of match %d are outside 0..1000 per mille", static_cast<int>(i / 3) + 1);
    for (size_t k = 0; k < 3; ++k) {
        if (!InRange(le16::GetSigned(data + SETTINGS_TARGETS_AT + 2 * k), 0, 26))
            return fail("a sign count lies outside 0..13");
        if (!InRange(le16::GetSigned(data + SETTINGS_TOLERANCES_AT + 2 * k), 0, 9))
            return fail("a tolerance lies outside 0..9");
    }
    if ((static_cast<uint16_t>(le16::GetSigned(data + SETTINGS_MASK_AT)) & 0xE000u) != 0)
        return fail("the hand-set odds mask names matches past 13");
    const uint8_t* cells = data + SETTINGS_BLOCK_SIZE;
    for (size_t i = 0; i < static_cast<size_t>(rows) * MATCH_COUNT; ++i)
        if (!InRange(le16::GetSigned(cells + 2 * i), SIGN_NONE, SIGN_2))
            return fail("row %d, match %d holds %d, which is no sign", static_cast<int>(i / MATCH_COUNT) + 1,
                        static_cast<int>(i % MATCH_COUNT) + 1, le16::GetSigned(cells + 2 * i));
    return true;
}

}  // namespace

void LoadRowFileContent(RowSystem& sys, const uint8_t* data, size_t size) {
    if (!ContentUsable(data, size)) ui::SystemError(ui::SystemFault::ROW_FILE_DAMAGED);
    sys.UnpackSettingsBlock(data);
    // The loaded system replaces the whole table: rows beyond it are empty.
    sys.ClearAllRows();
    const uint8_t* cells = data + SETTINGS_BLOCK_SIZE;
    for (size_t i = 0; i < static_cast<size_t>(sys.RowCount) * MATCH_COUNT; ++i)
        sys.RowTable[i] = le16::GetSigned(cells + 2 * i);
}

size_t PackRowFile(const RowSystem& sys, uint8_t* out) {
    sys.PackSettingsBlock(out);
    // A row count outside the table is never stored past it.
    const int rows = sys.RowCount < 0 ? 0 : sys.RowCount > MAX_ROWS ? MAX_ROWS : sys.RowCount;
    uint8_t* p = out + SETTINGS_BLOCK_SIZE;
    for (size_t i = 0; !sys.RowTable.empty() && i < static_cast<size_t>(rows) * MATCH_COUNT; ++i) {
        le16::Put(p, static_cast<uint16_t>(sys.RowTable[i]));
        p += 2;
    }
    return static_cast<size_t>(p - out);
}

std::vector<uint8_t> RowFileContent(const RowSystem& sys) {
    std::vector<uint8_t> content(ROW_FILE_MAX_SIZE);
    content.resize(PackRowFile(sys, content.data()));
    return content;
}

bool RowFileContentUsable(const uint8_t* data, size_t size) { return ContentUsable(data, size); }

bool RowFileChangedElsewhere() {
    files::Refresh(ROW_FILE_NAME);
    const files::Stamp now = files::StampOf(ROW_FILE_NAME, MAX_FILE_SIZE);
    // A file removed since holds nothing a save could overwrite.
    return now.exists && !(now == FileStamp);
}

void ForgetRowFile() {
    FileStamp = files::Stamp{};
    FiledSize = 0;
}

bool SystemAsInFile(const uint8_t* packed, size_t size) {
    return size == FiledSize && std::memcmp(packed, Filed, size) == 0;
}

RowFileState ReadRowFile(RowSystem& sys, std::string* problem) {
    std::vector<uint8_t> content;
    // More than a full system is never needed: bytes after the last row are
    // ignored anyway.
    files::Stamp stamp;
    const files::Result result = files::ReadHead(ROW_FILE_NAME, MAX_FILE_SIZE, content, stamp);
    if (result == files::MISSING) {
        // The defaults stay; a save must find no file made meanwhile.
        FileStamp = files::Stamp{};
        RememberFiled(sys);
        return ROW_FILE_ABSENT;
    }
    // One that is there but cannot be opened (no permission, a loop of links)
    // is a system that cannot be read: starting with the defaults would let a
    // later save replace it.
    if (result == files::CANNOT_OPEN || result == files::READ_FAILED) {
        if (problem != nullptr) *problem = "cannot be read";
        return ROW_FILE_DAMAGED;
    }
    if (!ContentUsable(content.data(), content.size(), problem)) return ROW_FILE_DAMAGED;
    if (result != files::DONE) {
        if (problem != nullptr) *problem = "could not be closed after reading";
        return ROW_FILE_UNCLOSED;
    }
    LoadRowFileContent(sys, content.data(), content.size());
    FileStamp = stamp;
    RememberFiled(sys);
    return ROW_FILE_LOADED;
}

void LoadRowFile(RowSystem& sys) {
    switch (ReadRowFile(sys)) {
        case ROW_FILE_DAMAGED: ui::SystemError(ui::SystemFault::ROW_FILE_DAMAGED);
        case ROW_FILE_UNCLOSED: ui::SystemError(ui::SystemFault::ROW_FILE_NOT_CLOSED);
        default: return;
    }
}

files::Result WriteRowFile(const RowSystem& sys) {
    const std::vector<uint8_t> content = RowFileContent(sys);
    const files::Result result = files::Replace(ROW_FILE_NAME, content.data(), content.size());
    if (result == files::DONE) {
        FileStamp = files::StampOf(ROW_FILE_NAME, MAX_FILE_SIZE);
        RememberFiled(sys);
    }
    return result;
}

SaveOutcome SaveRowFileChecked(const RowSystem& sys, bool* lockOnFolder) {
    const files::WriteLock turn(ROW_FILE_LOCK_NAME, ROW_FILE_LOCK_WAIT_MS);
    if (turn.State() == files::LOCK_BUSY) return SAVE_BUSY;
    if (!turn.Held()) {
        // Going on without the turn would let two writers lose each other's
        // work; every other writer takes its turn on this same lock.
        if (lockOnFolder != nullptr) *lockOnFolder = turn.OnFolder();
        errno = turn.Error();
        return SAVE_NO_LOCK;
    }
    ClearLeftTemps();
    const con::SignalsHeldBack held;
    // Another program (a second radlot, another command) may have written
    // play1.pl1 since this run read it: its work is not undone.
    if (RowFileChangedElsewhere()) return SAVE_CHANGED;
    const files::Result written = WriteRowFile(sys);
    // Held open by another program for the whole of the replace's wait: as
    // far as this run can tell, another program at work on it.
    if (written == files::IN_USE) return SAVE_CHANGED;
    return written == files::DONE ? SAVE_DONE : SAVE_FAILED;
}

void ClearLeftTemps() { files::RemoveLeftTemps(ROW_FILE_NAME); }

void SaveRowFile(const RowSystem& sys) {
    files::Result result = files::DONE;
    {
        const con::SignalsHeldBack held;
        result = WriteRowFile(sys);
    }
    switch (result) {
        case files::DONE: return;
        case files::CREATE_FAILED: ui::SystemError(ui::SystemFault::ROW_FILE_NOT_CREATED);
        case files::WRITE_FAILED: ui::SystemError(ui::SystemFault::ROW_FILE_NOT_WRITTEN);
        default: ui::SystemError(ui::SystemFault::ROW_FILE_NOT_FINISHED);
    }
}

}  // namespace rows
