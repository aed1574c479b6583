// The numbers that options of both programs take: bytes and counts, as the header writes
// numbers, and the usage error of any other text.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

#include "cli/common/NumberOptions.h"

namespace {

// The message of the usage error that `parse` throws, or "" when it throws none.
template <class Parse>
std::string UsageError(Parse parse) {
    try {
        parse();
    } catch (const CLI::ValidationError& error) {
        return error.what();
    }
    return "";
}

TEST(ParseByteTest, TakesEveryByteInDecimalAndHexadecimal) {
    const struct {
        const char* text;
        unsigned char byte;
    } cases[] = {{"0", 0x00}, {"255", 0xFF}, {"0x00", 0x00}, {"0xFF", 0xFF}, {"0Xff", 0xFF}, {"0x7f", 0x7F},
                 {"010", 10}, {"0x0000FF", 0xFF}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseByte("--fill", c.text), c.byte) << c.text;
    }
}

TEST(ParseByteTest, RefusesWhatIsNoByte) {
    for (const char* text : {"256", "0x100", "-1", "", "0x", "x", "1e2", " 1", "4294967296"}) {
        EXPECT_EQ(UsageError([&] { ParseByte("--fill", text); }),
                  std::string("--fill: not a byte (0-255 or 0x00-0xFF): ") + text);
    }
}

TEST(ParseCountTest, TakesAnyThirtyTwoBitNumber) {
    EXPECT_EQ(ParseCount("--join-gap", "0"), 0u);
    EXPECT_EQ(ParseCount("--join-gap", "256"), 256u);
    EXPECT_EQ(ParseCount("--join-gap", "0x100"), 256u);
    EXPECT_EQ(ParseCount("--join-gap", "4294967295"), UINT32_MAX);
    EXPECT_EQ(ParseCount("--join-gap", "0xFFFFFFFF"), UINT32_MAX);
}

TEST(ParseCountTest, RefusesWhatIsNoCount) {
    for (const char* text : {"4294967296", "0x100000000", "-1", "", "ten", "0x", "1k"}) {
        EXPECT_EQ(UsageError([&] { ParseCount("--join-gap", text); }),
                  std::string("--join-gap takes a number of bytes (0x100 or 256), not ") + text);
    }
}

}  // namespace
