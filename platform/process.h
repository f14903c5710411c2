// The running program itself: where its executable is, so that it finds the
// files installed beside it. Uses the operating system only.
#pragma once

#include <string>
#include <vector>

namespace con {

// The path of the running executable, links resolved: as the system reports
// it (/proc/self/exe); where the system cannot, argv0 resolved when it names
// a path (it holds a '/'); otherwise the path the program was installed to
// (set by the build), when a program is there; otherwise argv0 as it is.
std::string SelfPath(const char* argv0);

// The folder part of a path, with the separator after it ("" when it names
// no folder): up to the last '/', and on Windows the last '\\' too.
std::string FolderOf(const char* path);

// Gets the process ready for the program's UTF-8: on Windows the arguments
// are made UTF-8 (from the wide command line), standard output and error
// write the program's bytes as they are (no CR added), and the console shows
// UTF-8 (its code page given back at the end); elsewhere nothing changes.
void UseUtf8(int& argc, char**& argv);

// A Windows command line split as the C runtime splits it: blanks separate
// the arguments outside double quotes; 2n backslashes before a quote are n
// and the quote opens or closes, 2n + 1 are n and a quote taken as it is;
// "" inside quotes is one quote; other backslashes are themselves. The
// program's own name ends at its first blank or its closing quote, its
// backslashes as they are. (Parsed by the program: the shell's parser would
// load the window libraries, and with them the console would no longer tell
// the program of a log-off or a shutdown.)
std::vector<std::wstring> SplitCommandLine(const wchar_t* line);

// SelfPath with the system's link to the running program and the installed
// path given (either may be null), for the tests.
std::string SelfPathFrom(const char* selfLink, const char* argv0, const char* installed);

}  // namespace con
