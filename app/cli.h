// The command line: with arguments radlot does one job without the screen
// (week, odds, draw, rsystem, export, correct, help, version) and ends.
#pragma once

#include <string>
#include <vector>

#include "rows/rowsystem.h"

namespace app {

// The first line of --version: the program's name and version.
std::string VersionLine();

// Runs the command that argv names (argc > 1) and returns the exit status:
// 0 done, 1 the data could not be used (message on standard error), 2 a usage
// error (with a short usage hint). No file changes when a command fails.
int RunCommandLine(int argc, char** argv);

// Every option the command line takes, "--rows" and "-o" alike, with -h,
// --help, -V and --version.
std::vector<std::string> CommandLineOptions();

// The operator's upload file for rows 0 .. RowCount - 1: the game's line
// ("Stryktipset" or "Europatipset"), then one line "E,s1,...,s13" per row.
// Empty when a row has an empty cell; emptyRow and emptyMatch (1-based) then
// name the first one.
std::string ExportText(const rows::RowSystem& sys, int& emptyRow, int& emptyMatch, const char* game = "Stryktipset");

// A result of 13 signs '1', 'X' or 'x', '2'; false for anything else.
bool ParseResult(const char* text, rows::Sign result[rows::MATCH_COUNT]);

}  // namespace app
