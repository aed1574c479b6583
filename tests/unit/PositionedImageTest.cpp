// The image written in place against a plain model: every piece applied in turn to an array
// of fill bytes, later pieces winning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "vbf/writers/PositionedImage.h"

namespace {

class MemoryFile : public vbf::PositionedSink {
public:
    std::error_code WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
        ++writes;
        written += size;
        if (bytes.size() < offset + size) bytes.resize(offset + size, 0);  // a hole reads as zeros
        std::memcpy(bytes.data() + offset, data, size);
        return {};
    }
    std::vector<unsigned char> bytes;
    int writes = 0;
    std::size_t written = 0;
};

struct Piece {
    std::uint64_t offset;
    std::size_t length;
};

struct PlacementCase {
    const char* name;
    std::vector<Piece> pieces;
    int mostWrites;  // gathering must keep the writes to this (a leading gap of fill is one)
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

constexpr std::size_t kLarge = 300 << 10;  // more than is ever gathered

std::vector<Piece> TinyPiecesEightApart(std::size_t count) {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < count; ++i) pieces.push_back({8 * i, 1 + i % 8});
    return pieces;
}

class PositionedImageCases : public testing::TestWithParam<PlacementCase> {};

TEST_P(PositionedImageCases, WritesWhatThePiecesMakeInFileOrder) {
    for (const unsigned char fill : {0x00, 0xEE}) {
        MemoryFile file;
        vbf::PositionedImage image(file, fill);
        std::vector<unsigned char> model;
        unsigned char next = 1;
        for (const Piece& piece : GetParam().pieces) {
            std::vector<unsigned char> data(piece.length);
            for (unsigned char& byte : data) byte = next++ | 1;  // never a fill byte
            image.Write(piece.offset, data.data(), data.size());
            if (piece.length == 0) continue;  // holds nothing, as an empty block in memory
            if (model.size() < piece.offset + piece.length) model.resize(piece.offset + piece.length, fill);
            std::copy(data.begin(), data.end(), model.begin() + static_cast<std::ptrdiff_t>(piece.offset));
        }
        ASSERT_FALSE(image.Flush());
        EXPECT_EQ(image.Length(), model.size());
        EXPECT_EQ(file.bytes, model) << "fill " << int{fill};
        EXPECT_LE(file.writes, GetParam().mostWrites) << "fill " << int{fill};
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PositionedImageCases,
    testing::Values(
        PlacementCase{"TinyPiecesWithSmallGapsGatherIntoOneWrite", TinyPiecesEightApart(1000), 1},
        PlacementCase{"ALaterPieceInsideTheGatheredOnesWins", {{0x10, 8}, {0x20, 8}, {0x14, 8}}, 2},
        PlacementCase{"APieceBelowTheGatheredOnesLandsOnTopOfThem", {{0x100, 8}, {0x108, 8}, {0xFC, 16}}, 3},
        PlacementCase{"GapsUpToAPageAreFilledAmongTheGathered", {{0, 4}, {104, 4}, {4204, 4}}, 1},
        PlacementCase{"AWideGapStartsAnotherGathering", {{0, 4}, {0x10000, 4}, {0x10004, 4}}, 4},
        PlacementCase{"ALargePieceGoesStraightThroughAfterTheGathered", {{0, 4}, {2, kLarge}, {8, 4}}, 6},
        PlacementCase{"PiecesFillingMoreThanOneGathering", TinyPiecesEightApart(70000), 4},
        PlacementCase{"APieceStartingBeforeTheImageEndAndRunningPastIt", {{0x40, kLarge}, {kLarge, 0x100}}, 6},
        PlacementCase{"EmptyPiecesWriteNothing", {{0x30, 0}, {0x10, 2}, {0x50, 0}}, 2},
        PlacementCase{"NothingAtAll", {}, 0}));

// A large piece of zeros past the image's end is a gap of zero fill, left to the file system
// (a hole where it has them), as a bomb of zeros decodes; zeros over data are written.
TEST(PositionedImageZeros, PastTheEndAreLeftAsAGapAndOverDataAreWritten) {
    const std::vector<unsigned char> zeros(kLarge, 0);
    const std::vector<unsigned char> data(kLarge, 0x5A);
    MemoryFile file;
    vbf::PositionedImage image(file, 0x00);
    image.Write(0, data.data(), 4);
    image.Write(0x100000, zeros.data(), zeros.size());
    image.Write(0x100000 + kLarge, zeros.data(), zeros.size());
    ASSERT_FALSE(image.Flush());
    EXPECT_EQ(image.Length(), 0x100000 + 2 * kLarge);
    EXPECT_EQ(file.bytes.size(), image.Length());
    EXPECT_LT(file.written, std::size_t{16});

    image.Write(0x100000 - 4, data.data(), kLarge);  // data over the zeros, then zeros over the data
    image.Write(0x100000, zeros.data(), zeros.size());
    ASSERT_FALSE(image.Flush());
    std::vector<unsigned char> expected(image.Length(), 0);
    std::fill_n(expected.begin(), 4, 0x5A);
    std::fill_n(expected.begin() + 0x100000 - 4, 4, 0x5A);
    EXPECT_EQ(file.bytes, expected);

    MemoryFile filled;
    vbf::PositionedImage filledImage(filled, 0xEE);  // zeros are data where the fill is another byte
    filledImage.Write(0, zeros.data(), zeros.size());
    ASSERT_FALSE(filledImage.Flush());
    EXPECT_EQ(filled.written, zeros.size());
}

}  // namespace
