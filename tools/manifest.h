// The manifest of the generated data: the file "manifest" beside the tables
// that tools/mkrtables and tools/mkcovers write, one line a file:
//
//   NAME BYTES CRC-32 COMMAND
//
// the CRC-32 as 0x and eight upper-case hex digits, the command the one that
// makes that file in data/ from the project's folder. CMakeLists.txt reads
// data/manifest and gives the program the sizes and CRC-32s it takes the
// files by; the tests remake the tables and hold them and their lines
// against data/.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace manifest {

// Writes `bytes` as the file `name` in the folder `dir` and records it in
// dir/manifest: in place of the line of the same name, or after the others.
// False, with a message, when either cannot be written.
inline bool WriteFile(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes,
                      const std::string& command) {
    const std::filesystem::path path = dir / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()));
    char line[128];
    std::snprintf(line, sizeof line, "%s %zu 0x%08lX ", name.c_str(), bytes.size(), crc);
    const std::string entry = line + command;

    const std::filesystem::path listPath = dir / "manifest";
    std::vector<std::string> lines;
    std::ifstream in(listPath);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.empty())
        lines.emplace_back("# The generated data: name, bytes, CRC-32, the command that makes it (tools/manifest.h).");
    bool found = false;
    for (std::string& l : lines) {
        if (l.compare(0, name.size() + 1, name + " ") == 0) {
            l = entry;
            found = true;
        }
    }
    if (!found) lines.push_back(entry);
    std::ofstream list(listPath, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) list << l << '\n';
    list.close();
    if (!list) {
        std::fprintf(stderr, "cannot write %s\n", listPath.string().c_str());
        return false;
    }
    std::printf("      %s\n", entry.c_str());
    return true;
}

}  // namespace manifest
