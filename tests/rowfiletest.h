// The row file's tests share a file laid out by hand and a fixture that
// starts the program in a folder of its own: play1.pl1 (rowfile_test) and
// the safekeeping of the system (safekeeping_test).
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "rows/rowsystem.h"
#include "tests/harness.h"
#include "tests/rowfilebytes.h"

using Bytes = std::vector<uint8_t>;

inline void Set16(Bytes& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// A file laid out by hand as the program has always written it: 3 rows, odds
// that differ per match and sign, a reserved area full of a pattern, odd
// targets with tolerances, a hand-set mask, and 5 stray bytes after the rows.
constexpr int ROWS = 3;
inline int HandOdds(int m, int k) { return 100 * k + 7 * m + 1; }
inline uint8_t HandReserved(int i) { return static_cast<uint8_t>(i * 37 + 5); }
inline rows::Sign HandCell(int r, int m) { return static_cast<rows::Sign>((r * 13 + m) % 4 - 1); }  // -1, 0, 1, 2

inline Bytes HandMadeFile() {
    HandRowFile settings;
    for (int m = 0; m < rows::MATCH_COUNT; ++m)
        for (int k = 0; k < 3; ++k) settings.odds[static_cast<size_t>(m)][static_cast<size_t>(k)] = HandOdds(m, k);
    for (int i = 0; i < rows::RESERVED_SIZE; ++i)
        settings.reserved[static_cast<size_t>(i)] = static_cast<char>(HandReserved(i));
    settings.manualOddsMask = 0x1005;  // matches 1, 3 and 13 by hand
    std::vector<std::string> rowTexts(ROWS);
    for (int r = 0; r < ROWS; ++r)
        for (int m = 0; m < rows::MATCH_COUNT; ++m) rowTexts[static_cast<size_t>(r)] += "-1X2"[HandCell(r, m) + 1];
    const std::string b = RowFileBytes(settings, rowTexts) + "\xDE\xAD\xBE\xEF\x07";
    return Bytes(b.begin(), b.end());
}
constexpr size_t HAND_SIZE = 172 + 26 * ROWS;

inline void WriteFile(const std::string& name, const Bytes& b) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
inline Bytes ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline mode_t ModeOf(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
    return st.st_mode & 07777;
}

class RowFileTest : public ProgramTest {
public:
    void TearDown() override {
        files::InjectFault(files::FAULT_NONE);
        ProgramTest::TearDown();
    }

    // The names in the current directory, to catch left-over temporary files.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Dir())) names.insert(e.path().filename().string());
        return names;
    }

    // The program as after start-up, with a system of its own in memory that
    // differs from the hand-made file everywhere.
    void StartWithOwnSystem(int rows) {
        rows::InitRowsAndSettings(sys);
        sys.RowCount = static_cast<int16_t>(rows);
        for (int r = 0; r < rows; ++r)
            for (int m = 0; m < 13; ++m) sys.Cell(r, m) = static_cast<rows::Sign>((r + 2 * m) % 3);
        for (int m = 0; m < 13; ++m)
            for (int k = 0; k < 3; ++k) sys.MatchOdds[m][k] = static_cast<int16_t>((m * 71 + k * 333) % 1001);
        for (int i = 0; i < rows::RESERVED_SIZE; ++i) sys.settingsReserved[i] = static_cast<uint8_t>(255 - i);
        sys.SignTargets[0].halves = 26;
        sys.SignTargets[1].halves = 0;
        sys.SignTargets[2].halves = 3;
        sys.SignTolerances[0] = 9;
        sys.SignTolerances[1] = 0;
        sys.SignTolerances[2] = 1;
        sys.ManualOddsMask = 0x1FFF;
    }

    // Runs f; the status of a system error, or -1 when f returned.
    template <typename F>
    int ExitStatusOf(F&& f) {
        try {
            f();
            return -1;
        } catch (const con::ProgramExited& e) {
            return e.status;
        }
    }

    // Runs check in a child process as nobody (root may write any file and
    // folder, so only then do the permissions count) and gives the child's
    // exit status: check's answer, 4 when it could not become nobody, -1 when
    // it did not exit.
    template <typename F>
    int AsNobody(F&& check) {
        const pid_t child = fork();
        if (child < 0) return -1;
        if (child == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
            _exit(check());
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
};
