// The names and texts that messages carry, escaped so that none can break a message's line
// or steer the terminal, and nothing else changed.
#include <gtest/gtest.h>

#include <string>

#include "cli/common/Reporter.h"

namespace {

struct Escaping {
    const char* name;
    std::string text;
    std::string escaped;
};
void PrintTo(const Escaping& escaping, std::ostream* out) { *out << escaping.name; }

const Escaping kEscapings[] = {
    // Control characters of ASCII.
    {"line feed, tab and carriage return", "a\nb\tc\rd", "a\\nb\\tc\\rd"},
    {"escape, which starts terminal sequences", "\x1B[31mred", "\\x1B[31mred"},
    {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
    // C1 controls, U+0080 to U+009F: a terminal may take U+009B for an escape sequence.
    {"the first C1 control", "\xC2\x80", "\\u0080"},
    {"CSI", "x\xC2\x9B" "2J", "x\\u009B2J"},
    {"the last C1 control", "\xC2\x9F", "\\u009F"},
    // Bytes that are not UTF-8, each on its own.
    {"a byte no sequence starts with", "a\xFF" "b", "a\\xFFb"},
    {"a stray continuation byte", "\x80", "\\x80"},
    {"a sequence cut short by the end", "ab\xE2\x82", "ab\\xE2\\x82"},
    {"a sequence cut short by another character", "\xC3" "A", "\\xC3A"},
    {"an overlong form", "\xC0\xAF", "\\xC0\\xAF"},
    {"an overlong three-byte form", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
    {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    // Valid UTF-8 that controls nothing, unchanged.
    {"plain ASCII", "ecu_v2.vbf", "ecu_v2.vbf"},
    {"no-break space, just past the C1 controls", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"the last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"nothing", "", ""},
};

class EscapeControlsTest : public testing::TestWithParam<Escaping> {};

TEST_P(EscapeControlsTest, EscapesControlsAndBytesThatAreNotUtf8) {
    EXPECT_EQ(EscapeControls(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(Texts, EscapeControlsTest, testing::ValuesIn(kEscapings));

}  // namespace
