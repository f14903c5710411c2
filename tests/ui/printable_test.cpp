// Text from outside as a message shows it: control bytes, broken UTF-8 and
// the marks that turn the text around written out, and the limit.
#include <string>

#include <gtest/gtest.h>

#include "ui/printable.h"

TEST(Printable, ControlBytesAndBrokenUtf8AreWrittenOut) {
    EXPECT_EQ(ui::Printable("Malm\xC3\xB6 FF"), "Malm\xC3\xB6 FF");
    EXPECT_EQ(ui::Printable("a\x1b[2Jb\x7f"), "a\\x1B[2Jb\\x7F");
    EXPECT_EQ(ui::Printable("\xC3"), "\\xC3");           // cut short
    EXPECT_EQ(ui::Printable("\xC0\xAF"), "\\xC0\\xAF");  // overlong
    EXPECT_EQ(ui::Printable("\xC2\x9B"
                            "1m"),
              "\\xC2\\x9B1m");  // a control character of the second set
    EXPECT_EQ(ui::Printable(std::string(100, 'a'), 10), std::string(10, 'a') + "...");
}

// The characters that turn the direction of the text around them are written
// out too, as bytes or as one character; their neighbours show.
TEST(Printable, MarksThatTurnTheTextAroundAreWrittenOut) {
    const struct {
        const char* text;
        const char* asBytes;
        const char* asCharacters;
    } cases[] = {
        {"a\xE2\x80\xAE"
         "b",
         "a\\xE2\\x80\\xAEb", "a\\u202Eb"},              // right-to-left override
        {"\xE2\x80\xAA", "\\xE2\\x80\\xAA", "\\u202A"},  // left-to-right embedding
        {"\xE2\x80\xA8", "\\xE2\\x80\\xA8", "\\u2028"},  // line separator
        {"\xE2\x80\x8F", "\\xE2\\x80\\x8F", "\\u200F"},  // right-to-left mark
        {"\xE2\x81\xA6", "\\xE2\\x81\\xA6", "\\u2066"},  // left-to-right isolate
        {"\xE2\x81\xA9", "\\xE2\\x81\\xA9", "\\u2069"},  // pop directional isolate
        {"\xD8\x9C", "\\xD8\\x9C", "\\u061C"},           // Arabic letter mark
        {"\xC2\x85", "\\xC2\\x85", "\\u0085"},           // next line, a C1 control
        {"\xE2\x80\xAF\xE2\x81\xAA\xE2\x80\x90", "\xE2\x80\xAF\xE2\x81\xAA\xE2\x80\x90",
         "\xE2\x80\xAF\xE2\x81\xAA\xE2\x80\x90"},  // neighbours: U+202F, U+206A, U+2010
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asBytes);
        EXPECT_EQ(ui::Printable(c.text), c.asBytes);
        EXPECT_EQ(ui::Printable(c.text, 60, ui::PRINTABLE_CHARACTERS), c.asCharacters);
    }
    // The limit counts bytes written, or characters of the text.
    EXPECT_EQ(ui::Printable("\xC3\xB6\xC3\xB6\xC3\xB6", 2), "\xC3\xB6...");
    EXPECT_EQ(ui::Printable("\xC3\xB6\xC3\xB6\xC3\xB6", 2, ui::PRINTABLE_CHARACTERS), "\xC3\xB6\xC3\xB6...");
    EXPECT_EQ(ui::Printable("\x1B\x1B\x1B", 2, ui::PRINTABLE_CHARACTERS), "\\x1B\\x1B...");
}
