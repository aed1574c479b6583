#include "cli/common/CheckWords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Every kind of finding has words of its own: a kind added without them would be reported as
// an empty line, or as another kind's.
TEST(CheckWordsTest, EveryKindOfFindingIsWordedApart) {
    std::set<std::string> said;
    for (int kind = 0; kind <= static_cast<int>(vbf::FindingKind::NoSignature); ++kind) {
        vbf::Finding finding(static_cast<vbf::FindingKind>(kind));
        finding.block = 1;
        finding.address = 0x1000;
        finding.statement = "sw_signature";
        finding.written = "0x2";
        finding.expected = "0x1";
        finding.computed = "0x3";
        finding.count = 4;
        const std::string text = Describe(finding);
        EXPECT_FALSE(text.empty()) << kind;
        EXPECT_TRUE(said.insert(text).second) << kind << ": " << text;
    }
}

}  // namespace
