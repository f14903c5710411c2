#include "correct/rtable.h"

#include <string>

#include <zlib.h>

#include "datamanifest.h"
#include "platform/files.h"
#include "platform/le16.h"
#include "ui/session.h"

namespace correct {

int16_t ReducedRowCount(int16_t r) {
    switch (r) {
        case 7: return 36;
        case 8: return 81;
        case 9: return 222;
        case 10: return 567;
        case 11: return 729;
        default: return 0;
    }
}

int16_t CountFullCovers(const rows::Sign row[rows::MATCH_COUNT]) {
    int16_t n = 0;
    for (int m = 0; m < rows::MATCH_COUNT; ++m)
        if (row[m] == rows::SIGN_ALL) ++n;
    return n;
}

bool IsRowComplete(const rows::Sign row[rows::MATCH_COUNT]) {
    for (int m = 0; m < rows::MATCH_COUNT; ++m)
        if (row[m] < 0) return false;
    return true;
}

uint32_t ReducedTableChecksum(int16_t r) {
    // CRC-32 of rtable.7 .. rtable.11 as tools/mkrtables writes them, from
    // data/manifest; the tests hold these against the files in data/.
    switch (r) {
        case 7: return datamanifest::RTABLE_7_CRC;
        case 8: return datamanifest::RTABLE_8_CRC;
        case 9: return datamanifest::RTABLE_9_CRC;
        case 10: return datamanifest::RTABLE_10_CRC;
        case 11: return datamanifest::RTABLE_11_CRC;
        default: return 0;
    }
}

files::Result ReadReducedTable(rows::Sign* table, int16_t rows, int16_t r) {
    const std::string path = ui::ProgramDir() + "rtable." + std::to_string(r);
    const size_t size = static_cast<size_t>(rows) * static_cast<size_t>(r) * sizeof(rows::Sign);
    bool longer = false;
    const files::Result result = files::ReadBlock(path.c_str(), table, size, &longer);
    if (result != files::DONE) return result;
    // The tables are fixed data: anything but the very bytes that came with
    // the program (a damaged file, another R's table, values that are no
    // signs) would count wrong without a word, and is refused as a table that
    // cannot be read.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(table), static_cast<uInt>(size));
    if (longer || rows != ReducedRowCount(r) || crc != ReducedTableChecksum(r)) return files::SHORT;
    // The file holds little-endian values; take them as such on any machine.
    auto* bytes = reinterpret_cast<const uint8_t*>(table);
    const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(r);
    for (size_t i = 0; i < count; ++i) {
        table[i] = le16::GetSigned(bytes + 2 * i);
    }
    return files::DONE;
}

void LoadReducedTable(rows::Sign* table, int16_t rows, int16_t r) {
    switch (ReadReducedTable(table, rows, r)) {
        case files::DONE: break;
        case files::MISSING:
        case files::CANNOT_OPEN: ui::SystemError(ui::SystemFault::TABLE_MISSING);
        case files::READ_FAILED:
        case files::SHORT: ui::SystemError(ui::SystemFault::TABLE_DAMAGED);
        default: ui::SystemError(ui::SystemFault::TABLE_NOT_CLOSED);
    }
}

void FillReducedRows(rows::RowSystem& sys, const rows::Sign guard[rows::MATCH_COUNT], const rows::Sign* table,
                     int16_t r, int16_t rows) {
    for (int j = 0; j < rows && j < rows::MAX_ROWS; ++j) {
        int k = 0;
        for (int m = 0; m < rows::MATCH_COUNT; ++m)
            sys.Cell(j, m) = guard[m] == rows::SIGN_ALL && k < r ? table[j * r + k++] : guard[m];
    }
}

}  // namespace correct
