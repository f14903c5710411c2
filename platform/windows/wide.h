// Windows: the program's UTF-8 texts as the system's UTF-16 and back, for the
// platform's Windows sources only. Uses nothing of the program.
#pragma once

#include <string>

namespace files {

// UTF-8 to UTF-16; a text that is no UTF-8 becomes one no file is named.
std::wstring Wide(const char* utf8);
std::string Narrow(const wchar_t* wide);

}  // namespace files
