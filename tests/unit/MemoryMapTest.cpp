// Blocks resolved into the memory they make, later blocks over earlier ones, and the
// overlaps that a caller warns about.
#include "vbf/writers/MemoryMap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <vector>

namespace {

// One block's place in memory: its start address and its length in bytes.
struct Span {
    std::uint64_t address;
    std::uint64_t length;
};

// Where a part of the memory must come from: `block` (numbered from 1), from `offset` on.
struct Expected {
    std::uint64_t address;
    std::size_t block;
    std::uint64_t offset;
    std::uint64_t length;
};

// The expected parts are in address order, and overlaps are 1-based (block, earlier) pairs in the
// order FindOverlaps reports them.
struct MapCase {
    const char* name;
    std::vector<Span> blocks;  // in file order
    std::vector<Expected> parts;
    std::vector<std::pair<std::size_t, std::size_t>> overlaps;  // (block, earlier)
};

void PrintTo(const MapCase& c, std::ostream* out) { *out << c.name; }

class Resolve : public testing::TestWithParam<MapCase> {};

TEST_P(Resolve, LaterBlocksWinAndOverlapsNameBothBlocks) {
    const MapCase& c = GetParam();
    // The blocks' data is not read: none is given.
    std::vector<vbf::DataBlock> blocks;
    for (const Span& span : c.blocks) {
        // Only the address and length are set; the other two fields stay null.
        blocks.push_back({span.address, nullptr, span.length, nullptr});
    }

    const std::vector<vbf::BlockPart> parts = vbf::PartsOfBlocks(blocks);
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
        const Expected& expected = c.parts[i];
        // BlockPart::block counts from 0, hence the +1 to match the table's numbering from 1.
        EXPECT_EQ(std::make_tuple(parts[i].address, parts[i].length, parts[i].block + 1, parts[i].offset),
                  std::make_tuple(expected.address, expected.length, expected.block, expected.offset))
            << "part " << i;
    }
    std::vector<std::pair<std::size_t, std::size_t>> overlaps;
    for (const vbf::Overlap& overlap : vbf::FindOverlaps(blocks)) {
        // Overlap numbers are compared as they come, so FindOverlaps already counts from 1.
        overlaps.emplace_back(overlap.block, overlap.earlier);
    }
    EXPECT_EQ(overlaps, c.overlaps);
}

// In "LaterOverEarliersHead", block 2 covers 0x10 to 0x18, so block 1 (0x14 to 0x1C) still shows
// from 0x18 at offset 4 for 4 bytes. In "DataPast4GiB", block 1's tail runs from 0xFFFFFFFC at
// offset 12 for 0x14 bytes and ends at 0x100000010. A zero-length block gives no part and no
// overlap, even one at 0x22 inside 0x20 to 0x24.
const MapCase kMapCases[] = {
    {"Nothing", {}, {}, {}},
    {"DisjointInOrder", {{0x10, 4}, {0x20, 2}}, {{0x10, 1, 0, 4}, {0x20, 2, 0, 2}}, {}},
    {"DisjointOutOfOrder", {{0x20, 2}, {0x10, 4}}, {{0x10, 2, 0, 4}, {0x20, 1, 0, 2}}, {}},
    {"AdjacentBlocksDoNotOverlap", {{0x14, 4}, {0x10, 4}, {0x18, 1}},
     {{0x10, 2, 0, 4}, {0x14, 1, 0, 4}, {0x18, 3, 0, 1}}, {}},
    {"LaterOverEarliersTail", {{0x10, 8}, {0x14, 8}}, {{0x10, 1, 0, 4}, {0x14, 2, 0, 8}}, {{2, 1}}},
    {"LaterOverEarliersHead", {{0x14, 8}, {0x10, 8}}, {{0x10, 2, 0, 8}, {0x18, 1, 4, 4}}, {{2, 1}}},
    {"LaterInsideEarlier", {{0x10, 16}, {0x14, 4}},
     {{0x10, 1, 0, 4}, {0x14, 2, 0, 4}, {0x18, 1, 8, 8}}, {{2, 1}}},
    {"LaterCoversEarlier", {{0x14, 4}, {0x10, 16}}, {{0x10, 2, 0, 16}}, {{2, 1}}},
    {"SameAddressSameLength", {{0x10, 4}, {0x10, 4}}, {{0x10, 2, 0, 4}}, {{2, 1}}},
    {"SameAddressLaterShorter", {{0x10, 8}, {0x10, 4}}, {{0x10, 2, 0, 4}, {0x14, 1, 4, 4}}, {{2, 1}}},
    {"LaterOverTwoEarlier", {{0x10, 4}, {0x18, 4}, {0x12, 8}},
     {{0x10, 1, 0, 2}, {0x12, 3, 0, 8}, {0x1A, 2, 2, 2}}, {{3, 1}, {3, 2}}},
    // A block whose data is gone already is not named again.
    {"ThreeStacked", {{0x10, 8}, {0x10, 8}, {0x10, 8}}, {{0x10, 3, 0, 8}}, {{2, 1}, {3, 2}}},
    {"LaterOverTheMiddleOnly", {{0x10, 8}, {0x10, 8}, {0x14, 8}},
     {{0x10, 2, 0, 4}, {0x14, 3, 0, 8}}, {{2, 1}, {3, 2}}},
    {"EarlierBlockShowsAgainPastTheMiddle", {{0x10, 16}, {0x10, 8}, {0x14, 8}},
     {{0x10, 2, 0, 4}, {0x14, 3, 0, 8}, {0x1C, 1, 12, 4}}, {{2, 1}, {3, 1}, {3, 2}}},
    // The winner's data stays one part across the places where the blocks under it begin
    // and end.
    {"OneSegmentOverManyBlocks", {{0x14, 4}, {0x18, 4}, {0x10, 16}}, {{0x10, 3, 0, 16}}, {{3, 1}, {3, 2}}},
    {"ZeroLengthBlocksHoldNothing", {{0x20, 4}, {0x22, 0}, {0x10, 0}, {0x10, 4}},
     {{0x10, 4, 0, 4}, {0x20, 1, 0, 4}}, {}},
    {"DataPast4GiB", {{0xFFFFFFF0, 0x20}, {0xFFFFFFF8, 4}},
     {{0xFFFFFFF0, 1, 0, 8}, {0xFFFFFFF8, 2, 0, 4}, {0xFFFFFFFC, 1, 12, 0x14}}, {{2, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Table, Resolve, testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The empty block at 0x2000 does not count as data, so the parts start at 0x1000. The last part
// ends at 0xFFFFFFF0 + 0x20 = 0x100000010, which needs more than 32 bits.
TEST(MemoryMap, SpansFromTheLowestDataToPast4GiB) {
    const std::vector<vbf::BlockPart> parts = vbf::PartsOfBlocks(
        {{0x2000, nullptr, 0, nullptr}, {0xFFFFFFF0, nullptr, 0x20, nullptr}, {0x1000, nullptr, 1, nullptr}});
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts.front().address, 0x1000u);
    EXPECT_EQ(parts.back().address + parts.back().length, 0x100000010u);
}

}  // namespace
