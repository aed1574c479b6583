/*
 * Tests VbfToImage, which reads a file's header and data blocks and lays the blocks out as one
 * flat image in a caller's buffer. The fixture's Build prefills the buffer with 0xA5 and passes
 * the capacity in through the size. On success that size comes back as the output's length, so
 * Output() and the 0xA5 checks can tell written bytes from untouched ones. The table suites cover
 * single placements, larger layouts checked against a model that places each block on zeros,
 * refusals with their message and status, and which status wins when a file has several faults.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include "convert/Messages.h"
#include "tests/unit/TestSupport.h"
#include "convert/VbfImage.h"

using namespace std::string_literals;

namespace {

// Six header bytes end in a line that starts with a brace. They are followed by 12 bytes for
// address 0x01000004 with two data bytes and 13 bytes for address 0x10 with three, 31 bytes in
// all.
const std::string kWorkedExample =
    std::string("vbf{\n}") + Block(0x01000004, "\xDD\xEE") + Block(0x00000010, "\xAA\xBB\xCC");
// The first block lands at 4 because the top address byte is dropped, and the second lands at 16.
// The output runs to the larger end, 19 bytes: 4 zeros, DD EE, 10 zeros over 6 to 15, then AA BB
// CC.
const std::string kWorkedOutput = std::string(4, '\0') + "\xDD\xEE" + std::string(10, '\0') + "\xAA\xBB\xCC";

class VbfImageTest : public ScratchTest {
protected:
    // Runs the builder on `input` with `capacity` bytes of image prefilled with 0xA5.
    unsigned char Build(const std::string& input, uint32_t capacity) {
        input_ = input;
        // 0xA5 marks bytes the builder never wrote, which the tests look for past the output and
        // across a whole refused build.
        image_.assign(capacity, 0xA5);
        // imageSize_ goes in as the capacity and on success comes back as the length of the image
        // written, which Output() then uses; on refusal it stays at the capacity.
        imageSize_ = capacity;
        return VbfToImage(reinterpret_cast<const unsigned char*>(input_.data()),
                          static_cast<uint32_t>(input_.size()), image_.data(), imageSize_);
    }
    std::string Output() const { return std::string(image_.begin(), image_.begin() + imageSize_); }

    std::string input_;
    std::vector<unsigned char> image_;
    uint32_t imageSize_ = 0;
};

TEST_F(VbfImageTest, WorkedExampleByteForByte) {
    ASSERT_EQ(kWorkedExample.size(), 31u);
    // 16 * 31 is ample room for the 19-byte output.
    ASSERT_EQ(Build(kWorkedExample, 16 * 31), kImageBuilt);
    EXPECT_EQ(Output(), kWorkedOutput);
    EXPECT_TRUE(backend.messages.empty());
}

// The same two blocks in the other order give the same image, so the output length follows the
// highest block end, not the last block read.
TEST_F(VbfImageTest, OutputEndsAtTheLargestBlockEndWhateverTheFileOrder) {
    const std::string reversed = std::string("vbf{\n}") + Block(0x10, "\xAA\xBB\xCC") + Block(0x01000004, "\xDD\xEE");
    ASSERT_EQ(Build(reversed, 16 * 31), kImageBuilt);
    EXPECT_EQ(Output(), kWorkedOutput);
}

struct BuildCase {
    const char* name;
    std::string input;
    uint32_t capacity;
    std::string output;
};

class VbfImageCases : public VbfImageTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(VbfImageCases, BuildsTheImage) {
    const BuildCase& c = GetParam();
    ASSERT_EQ(Build(c.input, c.capacity), kImageBuilt) << (backend.messages.empty() ? "" : backend.messages[0]);
    EXPECT_EQ(Output(), c.output);
    EXPECT_TRUE(backend.messages.empty());
}

// The header text alone; a header only counts as ended when at least one byte follows the brace.
const std::string kVbf = "vbf\n}";

// Nine bytes after the header already make a block (address 2, length 1, data 77, no trailer),
// while eight or fewer are ignored. The header ends at the first line starting with a brace, CR LF
// included, but an indented brace does not count. The top address byte is dropped, so 0x80000010
// places at 16 and 0x00800000 at 2^23. A later block overwrites an earlier one. An empty block
// still extends the output. A block ending exactly at the capacity fits.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, VbfImageCases,
    ::testing::Values(
        BuildCase{"NineBytesAfterHeaderMakeOneBlock", kVbf + BE32(2) + BE32(1) + "\x77", 64, std::string(2, '\0') + "\x77"},
        BuildCase{"CrLfBeforeBraceEndsHeader", "vbf\r\n}" + Block(0, "A"), 64, "A"},
        BuildCase{"IndentedBraceDoesNotEndHeader", "vbf\n }\n}" + Block(1, "B"), 64, std::string(1, '\0') + "B"},
        BuildCase{"FirstBraceLineEndsHeaderAndTheRestIsData",
                  // The second header line is read as a block: address "\n  x", length 1 byte.
                  "vbf\n}" + std::string("\x00\x00\x00\x03\x00\x00\x00\x01Z\n}", 11) + Block(0, "C"), 64,
                  "C\0\0Z"s},
        BuildCase{"TopAddressByteIsDropped", kVbf + Block(0x80000010, "D"), 64, std::string(16, '\0') + "D"},
        BuildCase{"SecondAddressByteIsKept", kVbf + Block(0x00800000, "E"), (1u << 24) + 32, std::string(1u << 23, '\0') + "E"},
        BuildCase{"LaterBlockWinsWhereBlocksOverlap", kVbf + Block(0, "1111") + Block(2, "22"), 64, "1122"},
        BuildCase{"ZeroLengthBlockAtTheEndSetsTheLength", kVbf + Block(0, "F") + Block(6, ""), 64, "F\0\0\0\0\0"s},
        BuildCase{"OnlyEmptyBlocksMakeAnImageOfZeros", kVbf + Block(0x100, "") + Block(0, ""), 0x200,
                  std::string(0x100, '\0')},
        BuildCase{"MissingTrailerStillPlaced", kVbf + Block(0, "G") + Block(3, "HI", ""), 64, "G\0\0HI"s},
        BuildCase{"CutTrailerStillPlaced", kVbf + Block(1, "J", "\x01"), 64, "\0J"s},
        BuildCase{"TrailerBytesOfAnyValue", kVbf + Block(0, "K", "\xFF\xFF"), 64, "K"},
        BuildCase{"EightBytesAfterLastTrailerAreIgnored", kVbf + Block(0, "L") + std::string(8, '\x7F'), 64, "L"},
        BuildCase{"NineBytesAfterLastTrailerAreABlock", kVbf + Block(0, "M") + BE32(3) + BE32(1) + "N", 64, "M\0\0N"s},
        BuildCase{"BlockEndingExactlyAtCapacityFits", kVbf + Block(62, "OP"), 64, std::string(62, '\0') + "OP"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VbfImageTest, ZeroesEverythingOfTheOutputThatNoBlockCovers) {
    // Blocks at 8, 2 and 20 leave gaps at 0-1, 3-7 and 10-19. These must read as zero although the
    // buffer started as 0xA5, and the output ends at 21.
    ASSERT_EQ(Build(kVbf + Block(8, "AB") + Block(2, "C") + Block(20, "D"), 64), kImageBuilt);
    EXPECT_EQ(Output(), "\0\0C\0\0\0\0\0AB\0\0\0\0\0\0\0\0\0\0D"s);
    EXPECT_EQ(image_[21], 0xA5) << "capacity past the output is left alone";
}

TEST_F(VbfImageTest, ShortBlockKeepsTheBytesAfterIt) {
    // The second block is short enough to be merged into the image a word at a time.
    ASSERT_EQ(Build(kVbf + Block(0, "12345678") + Block(2, "ab") + Block(15, "Z"), 64), kImageBuilt);
    // Bytes 4 to 7 of the first block survive the two-byte write at 2, and seven zeros fill 8 to
    // 14 before Z at 15.
    EXPECT_EQ(Output(), "12ab5678\0\0\0\0\0\0\0Z"s);
}

// Layouts whose blocks are large enough, or cross enough of the image, for the image to be
// zeroed ahead of them in steps and skipped under large blocks.
struct LayoutCase {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> blocks;  // address and length, in file order
};

class VbfImageLayouts : public VbfImageTest, public ::testing::WithParamInterface<LayoutCase> {};

// Builds a file from the listed blocks, each filled with its own byte value 1, 2, 3 and so on. It
// also builds a model image by writing each block over zeros at its masked address in file order.
// The builder must match the model byte for byte and leave the capacity past it untouched.
TEST_P(VbfImageLayouts, MatchesPlacingEachBlockOnZeros) {
    std::string input = kVbf;
    std::string expected;
    uint8_t fill = 1;
    for (const auto& [address, length] : GetParam().blocks) {
        const std::string data = std::string(length, static_cast<char>(fill++));
        input += Block(address, data);
        const uint32_t start = address & kImageAddressMask;
        if (expected.size() < start + length) {
            expected.resize(start + length, '\0');
        }
        expected.replace(start, length, data);
    }
    // 64 spare bytes let the check past the output find an untouched 0xA5.
    const uint32_t capacity = static_cast<uint32_t>(expected.size()) + 64;
    ASSERT_EQ(Build(input, capacity), kImageBuilt);
    const std::string output = Output();
    ASSERT_EQ(output.size(), expected.size());
    EXPECT_TRUE(output == expected) << "first difference at offset "
        << std::mismatch(expected.begin(), expected.end(), output.begin()).first - expected.begin();
    EXPECT_EQ(image_[expected.size()], 0xA5) << "capacity past the output is left alone";
}

// Places blocks every 11 bytes from `from` up to `to`, each of length address mod 9, so lengths
// run 0 to 8 and some blocks are empty. From 65000 the first block is 2 bytes long and the next,
// at 65011, is 4.
std::vector<std::pair<uint32_t, uint32_t>> TinyBlocksAcross(uint32_t from, uint32_t to) {
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    for (uint32_t address = from; address < to; address += 11) {
        blocks.emplace_back(address, address % 9);
    }
    return blocks;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, VbfImageLayouts,
    ::testing::Values(
        LayoutCase{"LargeBlockAfterAGapThenSmallOnesInAndPastIt",
                   {{0x100, 3}, {0x20000, 70000}, {0x20010, 5}, {0x40000, 8}}},
        LayoutCase{"LargeBlocksInDescendingOrder", {{0x30000, 70000}, {0x1000, 70000}, {0x10, 1}}},
        LayoutCase{"SmallBlocksOverALargeOneAndPastItsEnd", {{0, 100000}, {5, 2}, {99998, 8}}},
        LayoutCase{"SmallBlockBelowTheZeroedPart", {{0x30000, 4}, {0x100, 7}, {0x30002, 8}}},
        LayoutCase{"TinyBlocksAcrossSeveralZeroingSteps", TinyBlocksAcross(65000, 200000)}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::string input;
    uint32_t capacity;
    unsigned char status;
    std::string message;
};

class VbfImageRefusals : public VbfImageTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refused build must report exactly one message, leave the size at the capacity and not write a
// single byte of the buffer.
TEST_P(VbfImageRefusals, RefusesWithItsMessageAndTouchesNothing) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(Build(c.input, c.capacity), c.status);
    EXPECT_EQ(backend.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(imageSize_, c.capacity);
    EXPECT_EQ(image_, std::vector<unsigned char>(c.capacity, 0xA5));
}

// Each refusal shows its message and returns its code.
INSTANTIATE_TEST_SUITE_P(
    Refusals, VbfImageRefusals,
    ::testing::Values(
        RefusalCase{"HeaderNotFound", "vbf\n }" + Block(0, "A"), 64, 1, "[Error] Header vbf is not found"},
        RefusalCase{"NoDataBlocks", "vbf\n}X", 64, 2, "[Ошибка] Нет блоков данных"},
        RefusalCase{"NotVbf", "VBF\n}" + Block(0, "A"), 64, 3, "[Error] Is not vbf"},
        RefusalCase{"BlockPastEnd", "vbf\n}" + BE32(0) + BE32(2) + "x", 64, 4, "[Error] Data block runs past end of file"},
        RefusalCase{"BlockOutsideImage", "vbf\n}" + Block(63, "AB"), 64, 5, "[Error] Data block is outside the image"}),
    [](const auto& info) { return std::string(info.param.name); });

// Which refusal a file gets, where it has several faults: the header end, the signature,
// then every block in file order (its data within the input before its place in the image),
// and at last that there is a block at all.
struct OrderCase {
    const char* name;
    std::string input;
    uint32_t capacity;
    unsigned char status;
};

class VbfImageRefusalOrder : public VbfImageTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(VbfImageRefusalOrder, GivesTheFirstFaultsCode) {
    EXPECT_EQ(Build(GetParam().input, GetParam().capacity), GetParam().status);
}

// A brace that is the file's last byte does not end a header: vbf, newline, brace alone is not
// found, while one more byte gives a header with no block. The signature counts only before the
// header's end and not past a NUL byte, and it is checked before any block. For one block, running
// past the file's end wins over lying outside the image. Among blocks, the first faulty one in
// file order decides. The last three cases build despite a 5 MiB header, a declared format
// identifier and trailer bytes BE EF.
INSTANTIATE_TEST_SUITE_P(
    Table, VbfImageRefusalOrder,
    ::testing::Values(
        OrderCase{"OneByte", "v", 16, kHeaderNotFoundStatus},
        OrderCase{"TwoBytes", "\n}", 32, kHeaderNotFoundStatus},
        OrderCase{"BraceIsTheLastByte", "vbf\n}", 80, kHeaderNotFoundStatus},
        OrderCase{"BraceIsTheLastByteWithoutVbf", "VBF\n}", 80, kHeaderNotFoundStatus},
        OrderCase{"OnlyAnIndentedBrace", "vbf\n }" + Block(0, "A"), 64, kHeaderNotFoundStatus},
        OrderCase{"OneByteAfterHeader", "vbf\n}X", 64, kNoDataBlocksStatus},
        OrderCase{"EightBytesAfterHeader", "vbf\n}" + BE32(0) + BE32(0), 64, kNoDataBlocksStatus},
        OrderCase{"UpperCaseSignature", "VBF\n}" + Block(0, "A"), 64, kNotVbfStatus},
        OrderCase{"SignatureOnlyAfterHeader", "abc\n}" + Block(0, "vbf"), 64, kNotVbfStatus},
        OrderCase{"SignatureAfterNul", "a\0vbf\n}"s + Block(0, "A"), 64, kNotVbfStatus},
        OrderCase{"NotVbfComesBeforeBadBlocks", "VBF\n}" + BE32(0) + BE32(500) + "x", 64, kNotVbfStatus},
        OrderCase{"DataPastEndOfFile", "vbf\n}" + BE32(0) + BE32(2) + "x", 64, kBlockPastEndStatus},
        OrderCase{"LengthNear4GiB", "vbf\n}" + BE32(0) + BE32(0xFFFFFFF0) + "xyz", 64, kBlockPastEndStatus},
        OrderCase{"LaterBlockPastEnd", "vbf\n}" + Block(0, "A") + BE32(0) + BE32(9) + "x", 64, kBlockPastEndStatus},
        OrderCase{"PlacementPastCapacity", "vbf\n}" + Block(63, "AB"), 64, kBlockOutsideImageStatus},
        OrderCase{"HighAddressInSmallImage", "vbf\n}" + Block(0x00FFFFFF, "A"), 64, kBlockOutsideImageStatus},
        OrderCase{"PastEndWinsForTheSameBlock", "vbf\n}" + BE32(0x100) + BE32(5) + "x", 64, kBlockPastEndStatus},
        OrderCase{"FirstBadBlockInFileOrderDecides", "vbf\n}" + Block(0x100, "A") + BE32(0) + BE32(5) + "x", 64,
                  kBlockOutsideImageStatus},
        // The window program reads any header, and its data as stored, whatever it declares.
        OrderCase{"AHeaderLongerThanVbf2binReads", "vbf" + std::string(5 << 20, ' ') + "\n}" + Block(0, "A"), 64,
                  kImageBuilt},
        OrderCase{"ADeclaredCompressionIsNotRead", "vbf;data_format_identifier = 0x31;\n}" + Block(0, "A"), 64,
                  kImageBuilt},
        OrderCase{"TrailersAreNotChecked", "vbf\n}" + Block(0, "A", "\xBE\xEF"), 64, kImageBuilt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
