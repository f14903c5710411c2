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

void GiveCodePageBack() {
    if (StartOutputCp != 0) SetConsoleOutputCP(StartOutputCp);
}

}  // namespace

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

bool EnvironmentValue(const char* name, std::string& value) {
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* v = _wgetenv(wide.c_str());
    if (v == nullptr) return false;
    value = files::Narrow(v);
    return true;
}

}  // namespace os
