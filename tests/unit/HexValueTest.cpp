// Digests, signatures and numbers of a header in every spelling files use, read and written
// again in the spelling they had.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "vbf/format/HexValue.h"
#include "vbf/format/Verification.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Spelling {
    const char* name;
    const char* value;
};
// Lets gtest print a failing case by its name rather than as raw struct bytes.
void PrintTo(const Spelling& spelling, std::ostream* out) { *out << spelling.name; }

// Each writes the bytes 0A 1B 2C 3D.
const Spelling kSpellings[] = {
    {"bare with prefix, as signed files write it", "0x0A1B2C3D"},
    {"bare with upper-case prefix", "0X0A1B2C3D"},
    {"bare digits", "0A1B2C3D"},
    {"quoted", "\"0A1B2C3D\""},
    {"quoted with prefix", "\"0x0A1B2C3D\""},
    {"lower case", "0x0a1b2c3d"},
    {"list of quoted strings", "{ \"0A1B\", \"2C3D\" }"},
    {"list of prefixed strings", "{\"0x0A1B\",\"0x2C3D\"}"},
    {"list of bare runs, a case each", "{ 0x0a1b, 2C3D }"},
    {"nested list", "{ { \"0A\", \"1B\" }, { \"2C3D\" } }"},
};

class HexSpellingTest : public testing::TestWithParam<Spelling> {};

// Every spelling in kSpellings must read as the same four bytes, whether it is bare, quoted,
// prefixed or a list of runs.
TEST_P(HexSpellingTest, ReadsTheBytes) {
    EXPECT_EQ(vbf::ReadHexValue(GetParam().value), (Bytes{0x0A, 0x1B, 0x2C, 0x3D}));
}

// New bytes take the place of the old ones, and every other byte of the value stays.
TEST_P(HexSpellingTest, WritesNewBytesInTheSameSpelling) {
    const std::string old = GetParam().value;
    // The new value has as many bytes as the old one, so each hex digit pair is overwritten in
    // place and the text keeps its length.
    const std::string written = vbf::HexLike({0xFE, 0xDC, 0xBA, 0x98}, old);
    ASSERT_EQ(written.size(), old.size()) << written;
    for (std::size_t i = 0; i < old.size(); ++i) {
        // Only non-digits are compared, such as the x of a prefix, quotes, braces, commas and
        // spaces; the 0 of a 0x prefix is itself a hex digit and is left out here.
        if (!std::isxdigit(static_cast<unsigned char>(old[i]))) {
            EXPECT_EQ(written[i], old[i]) << written;
        }
    }
    EXPECT_EQ(vbf::ReadHexValue(written), (Bytes{0xFE, 0xDC, 0xBA, 0x98}));
    // Rewriting the original bytes must give back the exact original text, so prefix, quoting and
    // letter case are all carried over.
    EXPECT_EQ(vbf::HexLike({0x0A, 0x1B, 0x2C, 0x3D}, old), old) << "the same bytes are the same text";
}

INSTANTIATE_TEST_SUITE_P(Spellings, HexSpellingTest, testing::ValuesIn(kSpellings));

// Each text must read as no value: empty input, a prefix with no digits, empty quotes, an odd
// digit count, a non-hex digit, a stray token in a list, an unbalanced quote, and trailing text.
TEST(HexValueTest, RefusesWhatIsNoHexValue) {
    for (const char* bad : {"", "0x", "\"\"", "\"0A1\"", "\"0G\"", "{ \"0A\" x }", "\"0A", "0A\"", "\"0A\"1B", "0x0A;",
                            "0x0A 0x", "name"}) {
        EXPECT_FALSE(vbf::ReadHexValue(bad)) << bad;
    }
}

TEST(HexValueTest, CaseOfEachRunKept) {
    // "0xab12" has lower-case letters, so the new bytes are written in lower case as "0xabcd".
    EXPECT_EQ(vbf::HexLike({0xAB, 0xCD}, std::string("0xab12")), "0xabcd");
    EXPECT_EQ(vbf::HexLike({0xAB, 0xCD}, std::string("{ \"ab\", \"CD\" }")), "{ \"ab\", \"CD\" }");
    // A run of digits alone takes the case of the value's letters.
    EXPECT_EQ(vbf::HexLike({0xAB, 0xCD}, std::string("{ \"12\", \"ef\" }")), "{ \"ab\", \"cd\" }");
}

// A value of another length is written as one run, in the spelling of the first.
TEST(HexValueTest, OtherLengthTakesTheFirstRunsSpelling) {
    // "0x00" has no letters, so the new digits come out in upper case; the three bytes go into one
    // run after the same prefix.
    EXPECT_EQ(vbf::HexLike({0xAB, 0xCD, 0xEF}, std::string("0x00")), "0xABCDEF");
    // One byte cannot fill two runs, so it takes the first run's spelling only: quoted, prefixed
    // and lower case.
    EXPECT_EQ(vbf::HexLike({0xAB}, std::string("{ \"0xcd\", \"ef\" }")), "\"0xab\"");
    EXPECT_EQ(vbf::HexLike({0xAB}, std::nullopt), "\"AB\"");
    EXPECT_EQ(vbf::HexLike({0xAB}, std::string("not hex")), "\"AB\"");
}

// NumberLike(0x7C, "0x0000025C", 8) keeps ten hex digits of width and gives "0x0000007C". "0X25C"
// grows to fit 0x12345, and "604" has no prefix, so it is written in decimal as "44". Unreadable
// or empty text falls back to a 0x prefix and the width of 8 given as the last argument.
TEST(HexValueTest, NumbersKeepPrefixWidthCaseAndQuotes) {
    struct Case {
        const char* like;
        std::uint32_t value;
        const char* written;
    } const cases[] = {
        {"0x0000025C", 0x7C, "0x0000007C"},     {"0x1888a1b8", 0xABCDEF01, "0xabcdef01"},
        {"0X25C", 0x12345, "0X12345"},          {"\"0x0000025C\"", 0x2C, "\"0x0000002C\""},
        {"604", 44, "44"},                      {"\"604\"", 1234, "\"1234\""},
        {"0x000000000000000012345678", 0x7C, "0x00000000000000000000007C"},
        {"0xZZ", 0x2C, "0x0000002C"},           {"", 0x2C, "0x0000002C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vbf::NumberLike(c.value, std::string(c.like), 8), c.written) << c.like;
    }
    EXPECT_EQ(vbf::NumberLike(0x2C, std::nullopt, 8), "0x0000002C");
}

TEST(HexValueTest, DigestIsThirtyTwoBytesInAnySpelling) {
    // 64 hex digits 'a' make 32 bytes of 0xAA, and the last of them is checked.
    const std::string digits(64, 'a');
    for (const std::string& value : {"0x" + digits, digits, "\"" + digits + "\"", "\"0X" + digits + "\"",
                                     "{ \"" + digits.substr(0, 32) + "\", \"" + digits.substr(32) + "\" }"}) {
        const std::optional<vbf::Sha256Digest> digest = vbf::ReadDigest(value);
        ASSERT_TRUE(digest) << value;
        EXPECT_EQ((*digest)[31], 0xAA);
    }
    // 62 digits make only 31 bytes, which is not a digest.
    EXPECT_FALSE(vbf::ReadDigest("0x" + digits.substr(2)));
}

}  // namespace
