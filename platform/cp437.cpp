// The code page 437 table and its conversions. Uses nothing of the program.
#include "platform/cp437.h"

namespace con {

namespace {
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

std::string Cp437ToUtf8(uint8_t ch) {
    std::string s;
    AppendUtf8(s, kCp437Unicode[ch]);
    return s;
}

std::string Cp437ToUtf8(const std::string& text) {
    std::string s;
    for (unsigned char c : text) AppendUtf8(s, kCp437Unicode[c]);
    return s;
}

std::string Utf8ToCp437(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) {
            cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < text.size()) {
            cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            len = 3;
        } else {
            cp = U'?';
            if ((b & 0xF8) == 0xF0) len = 4;
        }
        i += len;
        const int c = cp < 0x20 ? static_cast<int>(cp) : UnicodeToCp437(cp);
        out += static_cast<char>(c < 0 ? '?' : c);
    }
    return out;
}

}  // namespace con
