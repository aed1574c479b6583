// The FILE patterns of the Windows entry, as text: where a path's file name starts, and which
// names a pattern matches.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "cli/common/Wildcards.h"

namespace {

// The Windows entry compares as the file system does, case ignored; this stands in for it.
bool SameIgnoringCase(wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); }

struct Match {
    const wchar_t* pattern;
    const wchar_t* name;
    bool matches;
};
void PrintTo(const Match& match, std::ostream* out) {
    const std::wstring pattern = match.pattern, name = match.name;
    *out << std::string(pattern.begin(), pattern.end()) << " on " << std::string(name.begin(), name.end());
}

const Match kMatches[] = {
    {L"*.vbf", L"ecu.vbf", true},
    {L"*.vbf", L"ECU.VBF", true},
    {L"*.vbf", L"ecu.vbfold", false},  // the short name ECU~1.VBF the system also matches
    {L"*.vbf", L".vbf", true},
    {L"*.vbf", L"ecu.hex", false},
    {L"?.vbf", L"a.vbf", true},
    {L"?.vbf", L"ab.vbf", false},
    {L"?.vbf", L".vbf", false},
    {L"ecu_*_v?.vbf", L"ecu_app_v2.vbf", true},
    {L"ecu_*_v?.vbf", L"ecu_app_v12.vbf", false},
    // A * that must take more than its first match: the name's last "ab" ends it.
    {L"*ab", L"aabab", true},
    {L"a*b*c", L"aXbYbZc", true},
    {L"a*b*c", L"aXbYc!", false},
    {L"**", L"", true},
    {L"*", L"anything", true},
    {L"", L"a", false},
    {L"a*", L"a", true},
    {L"ecu.vbf", L"ecu.vbf", true},
    {L"ecu.vbf", L"ecu.vb", false},
};

class MatchesWildcardsTest : public testing::TestWithParam<Match> {};

TEST_P(MatchesWildcardsTest, MatchesAsTheShellWouldHave) {
    EXPECT_EQ(MatchesWildcards(GetParam().pattern, GetParam().name, SameIgnoringCase), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Patterns, MatchesWildcardsTest, testing::ValuesIn(kMatches));

TEST(MatchesWildcardsTest, ComparesOtherCharactersAsItIsTold) {
    const auto exactly = [](wchar_t a, wchar_t b) { return a == b; };
    EXPECT_FALSE(MatchesWildcards(L"*.vbf", L"ECU.VBF", exactly));
    EXPECT_TRUE(MatchesWildcards(L"*.VBF", L"ECU.VBF", exactly));
}

TEST(FileNameStartTest, StartsAfterTheFolderOrTheDrive) {
    EXPECT_EQ(FileNameStart(L"*.vbf"), 0u);
    EXPECT_EQ(FileNameStart(L"in\\*.vbf"), 3u);
    EXPECT_EQ(FileNameStart(L"in/sub\\*.vbf"), 7u);
    EXPECT_EQ(FileNameStart(L"C:*.vbf"), 2u);
    EXPECT_EQ(FileNameStart(L"C:\\in\\*.vbf"), 6u);
}

TEST(HoldsWildcardTest, FindsEitherWildcard) {
    EXPECT_TRUE(HoldsWildcard(L"*.vbf"));
    EXPECT_TRUE(HoldsWildcard(L"ecu?.vbf"));
    EXPECT_FALSE(HoldsWildcard(L"ecu.vbf"));
}

}  // namespace
