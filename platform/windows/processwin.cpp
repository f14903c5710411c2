// Where the running program is, and its arguments and console output in
// UTF-8, on Windows. Uses the operating system only.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/os.h"
#include "platform/process.h"
#include "platform/windows/wide.h"

namespace con {
namespace {

UINT StartOutputCp = 0;

// The command line split as the C runtime splits it: blanks separate the
// arguments outside double quotes; 2n backslashes before a quote are n and
// the quote opens or closes, 2n + 1 are n and a quote taken as it is; other
// backslashes are themselves. The program's own name ends at its first blank
// or its closing quote. (Parsed here: the shell's parser would load the
// window libraries, and with them the console would no longer tell the
// program of a log-off or a shutdown.)
std::vector<std::wstring> SplitCommandLine(const wchar_t* line) {
    std::vector<std::wstring> args;
    const wchar_t* p = line;
    std::wstring arg;
    bool quoted = false;
    while (*p != L'\0' && (quoted || (*p != L' ' && *p != L'\t'))) {
        if (*p == L'"')
            quoted = !quoted;
        else
            arg += *p;
        ++p;
    }
    args.push_back(arg);
    for (;;) {
        while (*p == L' ' || *p == L'\t') ++p;
        if (*p == L'\0') break;
        arg.clear();
        quoted = false;
        while (*p != L'\0' && (quoted || (*p != L' ' && *p != L'\t'))) {
            size_t slashes = 0;
            while (*p == L'\\') {
                ++slashes;
                ++p;
            }
            if (*p == L'"') {
                arg.append(slashes / 2, L'\\');
                if (slashes % 2 == 1) {
                    arg += L'"';
                } else if (quoted && p[1] == L'"') {
                    arg += L'"';  // "" inside quotes: one quote
                    ++p;
                } else {
                    quoted = !quoted;
                }
                ++p;
            } else {
                arg.append(slashes, L'\\');
                if (*p != L'\0' && (quoted || (*p != L' ' && *p != L'\t'))) arg += *p++;
            }
        }
        args.push_back(arg);
    }
    return args;
}

void GiveCodePageBack() {
    if (StartOutputCp != 0) SetConsoleOutputCP(StartOutputCp);
}

}  // namespace

std::string FolderOf(const char* path) {
    if (path == nullptr) return std::string();
    const std::string text = path;
    const size_t at = text.find_last_of("/\\");
    return at != std::string::npos ? text.substr(0, at + 1) : std::string();
}

void UseUtf8(int& argc, char**& argv) {
    // Kept for the whole run, as the arguments a program is given are.
    static std::vector<std::string> Texts;
    static std::vector<char*> Pointers;
    Texts.clear();
    for (const std::wstring& arg : SplitCommandLine(GetCommandLineW())) Texts.push_back(files::Narrow(arg.c_str()));
    Pointers.clear();
    for (std::string& t : Texts) Pointers.push_back(t.data());
    Pointers.push_back(nullptr);
    argc = static_cast<int>(Texts.size());
    argv = Pointers.data();
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const UINT cp = GetConsoleOutputCP();
    if (cp != 0 && cp != CP_UTF8 && SetConsoleOutputCP(CP_UTF8) != 0) {
        StartOutputCp = cp;
        std::atexit(GiveCodePageBack);
    }
}

std::string SelfPathFrom(const char*, const char* argv0, const char*) {
    return argv0 != nullptr ? std::string(argv0) : std::string();
}

std::string SelfPath(const char* argv0) {
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n > 0 && n < buffer.size()) {
        // With '/' between its folders, as the program splits a path.
        std::string path = files::Narrow(buffer.data());
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    }
    return SelfPathFrom(nullptr, argv0, nullptr);
}

}  // namespace con

namespace os {

long long NowMs() { return static_cast<long long>(GetTickCount64()); }

bool EnvironmentValue(const char* name, std::string& value) {
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* v = _wgetenv(wide.c_str());
    if (v == nullptr) return false;
    value = files::Narrow(v);
    return true;
}

}  // namespace os
