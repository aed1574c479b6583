// The container's checks in the format library: which refusal a file gets, in the order that
// decides between several faults, and what a passing file's scan reports.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "vbf/Container.h"
#include "tests/unit/VbfBuilders.h"

using namespace std::string_literals;

namespace {

// One input to ScanContainer together with the image capacity and the refusal status it must
// produce.
struct ScanCase {
    const char* name;
    std::string input;
    uint64_t capacity;
    vbf::Status status;
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class ScanContainerRefusals : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanContainerRefusals, GivesTheFirstFaultsStatus) {
    const ScanCase& c = GetParam();
    // ScanContainer takes unsigned bytes, so the string's characters are viewed as unsigned char
    // without copying.
    const auto* input = reinterpret_cast<const unsigned char*>(c.input.data());
    EXPECT_EQ(vbf::ScanContainer(input, c.input.size(), c.capacity).status, c.status);
}

using vbf::Status;

// The order of rows shows which check wins when a file has more than one fault. A bad signature is
// reported before any block is checked. For a single block, data running past the file beats
// placement outside the image. Between blocks, the first bad one in file order decides. The header
// must end in a brace at the start of a line with data after it, and "vbf" counts only inside the
// header, before any NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanContainerRefusals,
    ::testing::Values(
        ScanCase{"OneByte", "v", 16, Status::HeaderNotFound},
        ScanCase{"TwoBytes", "\n}", 32, Status::HeaderNotFound},
        ScanCase{"BraceIsTheLastByte", "vbf\n}", 80, Status::HeaderNotFound},
        ScanCase{"OnlyAnIndentedBrace", "vbf\n }" + Block(0, "A"), 64, Status::HeaderNotFound},
        ScanCase{"OneByteAfterHeader", "vbf\n}X", 64, Status::NoDataBlocks},
        ScanCase{"EightBytesAfterHeader", "vbf\n}" + BE32(0) + BE32(0), 64, Status::NoDataBlocks},
        ScanCase{"UpperCaseSignature", "VBF\n}" + Block(0, "A"), 64, Status::NotVbf},
        ScanCase{"SignatureOnlyAfterHeader", "abc\n}" + Block(0, "vbf"), 64, Status::NotVbf},
        ScanCase{"SignatureAfterNul", "a\0vbf\n}"s + Block(0, "A"), 64, Status::NotVbf},
        ScanCase{"NotVbfComesBeforeBadBlocks", "VBF\n}" + BE32(0) + BE32(500) + "x", 64, Status::NotVbf},
        ScanCase{"DataPastEndOfFile", "vbf\n}" + BE32(0) + BE32(2) + "x", 64, Status::BlockPastEnd},
        ScanCase{"LengthNear4GiB", "vbf\n}" + BE32(0) + BE32(0xFFFFFFF0) + "xyz", 64, Status::BlockPastEnd},
        ScanCase{"LaterBlockPastEnd", "vbf\n}" + Block(0, "A") + BE32(0) + BE32(9) + "x", 64, Status::BlockPastEnd},
        ScanCase{"PlacementPastCapacity", "vbf\n}" + Block(63, "AB"), 64, Status::BlockOutsideImage},
        ScanCase{"HighAddressInSmallImage", "vbf\n}" + Block(0x00FFFFFF, "A"), 64, Status::BlockOutsideImage},
        ScanCase{"PastEndWinsForTheSameBlock", "vbf\n}" + BE32(0x100) + BE32(5) + "x", 64, Status::BlockPastEnd},
        ScanCase{"FirstBadBlockInFileOrderDecides", "vbf\n}" + Block(0x100, "A") + BE32(0) + BE32(5) + "x", 64,
                 Status::BlockOutsideImage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanContainerTest, ReportsWhereTheBlocksBeginHowManyAndTheImageLength) {
    // The second block's trailer is cut short: it still counts.
    const std::string input = "vbf\r\n}" + Block(0x01000010, "abc") + Block(0x4, "de", "\x01");
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    // A capacity of 64 bytes is large enough for both blocks' image ends.
    const vbf::BlockScan scan = vbf::ScanContainer(bytes, input.size(), 64);
    ASSERT_EQ(scan.status, Status::Ok);
    // The header "vbf\r\n}" is 6 bytes long, so the first block starts at offset 6.
    EXPECT_EQ(scan.headerEnd, 6u);
    EXPECT_EQ(scan.count, 2u);
    // 0x13 is 0x10 + 3, the first block's end without its top address byte. It is larger than the
    // second block's end, 0x4 + 2.
    EXPECT_EQ(scan.imageLength, 0x13u);

    // ForEachBlock walks the bytes again using the finished scan and passes each block to the
    // callback in file order.
    std::vector<vbf::BlockRecord> blocks;
    vbf::ForEachBlock(bytes, input.size(), scan, [&](const vbf::BlockRecord& block) { blocks.push_back(block); });
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].address, 0x01000010u);
    EXPECT_EQ(blocks[0].fileOffset, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blocks[0].data), blocks[0].length), "abc");
    EXPECT_EQ(blocks[0].trailerLength, 2u);
    // The first block uses 8 bytes for its address and length, 3 for data and 2 for the trailer,
    // after the 6-byte header.
    EXPECT_EQ(blocks[1].fileOffset, 6u + 8 + 3 + 2);
    EXPECT_EQ(blocks[1].trailerLength, 1u);
    // The cut trailer holds only the one byte that was given.
    EXPECT_EQ(blocks[1].trailer[0], 0x01);
}

}  // namespace
