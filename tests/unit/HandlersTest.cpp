// The reader's handlers, fed by the reader itself over small containers: where each one puts
// the data, what shape it learns, and when it says that what it wrote is not the output.
#include <cstdint>
#include <cstring>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "tests/unit/TestSupport.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/platform/FileSystem.h"
#include "vbf/handlers/DataShape.h"
#include "vbf/handlers/PlacingHandler.h"
#include "vbf/handlers/SetAsideHandler.h"
#include "vbf/handlers/UnpackedFolder.h"
#include "vbf/writers/PositionedImage.h"

namespace {

struct Stored {
    std::uint32_t address;
    std::string data;
};

// The container of `blocks`, in a temporary file at its start.
vbf::platform::OpenedFile ContainerOf(const std::vector<Stored>& blocks) {
    std::string content = kHeader;
    for (const Stored& block : blocks) content += Block(block.address, block.data);
    return TemporaryFileHolding(content);
}

vbf::ContainerRead Read(const std::vector<Stored>& blocks, vbf::BlockHandler& handler) {
    const vbf::platform::OpenedFile file = ContainerOf(blocks);
    return vbf::ReadContainer(file.get(), handler);
}

class MemoryFile : public vbf::PositionedSink {
public:
    std::error_code WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
        if (bytes.size() < offset + size) bytes.resize(offset + size, '\0');
        std::memcpy(bytes.data() + offset, data, size);
        return {};
    }
    std::string bytes;
};

// What the blocks make at `base`: each block's data at its place less the base, later blocks
// winning, `fill` between, up to `length`.
std::string Expected(const std::vector<Stored>& blocks, bool imageRule, std::uint64_t base, std::uint64_t length,
                     char fill) {
    std::string memory(length, fill);
    for (const Stored& block : blocks) {
        const std::uint64_t at = (imageRule ? block.address & 0xFFFFFF : block.address) - base;
        memory.replace(at, block.data.size(), block.data);
    }
    return memory;
}

struct PlacingCase {
    const char* name;
    std::vector<Stored> blocks;
    bool imageRule;
    bool inOrderApart;
    std::uint64_t start, end;         // the shape learned: the output's first address and its end
    bool misplacedFromFirst;          // a binary started at the first block's address is not the output
};

void PrintTo(const PlacingCase& c, std::ostream* out) { *out << c.name; }

class Placing : public testing::TestWithParam<PlacingCase> {};

TEST_P(Placing, PutsEachPieceAtItsPlaceAndLearnsTheShape) {
    const PlacingCase& c = GetParam();
    // The image from address 0, or the binary from the lowest address.
    MemoryFile file;
    vbf::PositionedImage image(file, '\x5A');
    vbf::PlacingHandler handler(!c.imageRule);
    handler.WriteTo(image, c.imageRule ? 0 : c.start, UINT64_MAX);
    ASSERT_TRUE(Read(c.blocks, handler).Delivered());
    image.ExtendTo(handler.Shape().End() - (c.imageRule ? 0 : c.start));
    ASSERT_FALSE(image.Flush());
    const vbf::DataShape& shape = handler.Shape();
    EXPECT_EQ(shape.InOrderApart(), c.inOrderApart);
    EXPECT_EQ(shape.Start(), c.start);
    EXPECT_EQ(shape.End(), c.end);
    EXPECT_FALSE(handler.Misplaced());
    const std::uint64_t length = c.imageRule ? c.end : c.end - c.start;
    EXPECT_EQ(file.bytes, Expected(c.blocks, c.imageRule, c.imageRule ? 0 : c.start, length, '\x5A'));

    // Watching alone, placing nothing, learns the same shape.
    vbf::ShapeWatcher watcher(!c.imageRule);
    ASSERT_TRUE(Read(c.blocks, watcher).Delivered());
    EXPECT_EQ(watcher.Shape(), shape);

    // From the first block's address, as the binary is first written: misplaced when data lies
    // lower, and then what was written is not to be taken.
    MemoryFile first;
    vbf::PositionedImage firstImage(first, '\x5A');
    vbf::PlacingHandler fromFirst(!c.imageRule);
    fromFirst.WriteTo(firstImage, std::nullopt, UINT64_MAX);
    Read(c.blocks, fromFirst);
    EXPECT_EQ(fromFirst.Misplaced(), c.misplacedFromFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Placing,
    testing::Values(
        PlacingCase{"InOrder", {{0x100, "ab"}, {0x104, "cd"}}, false, true, 0x100, 0x106, false},
        PlacingCase{"Overlapping", {{0x100, "abcd"}, {0x102, "XY"}}, false, false, 0x100, 0x104, false},
        PlacingCase{"DataBelowTheFirst", {{0x200, "ab"}, {0x100, "cd"}}, false, false, 0x100, 0x202, true},
        PlacingCase{"AnEmptyBlockAboveTheData", {{0x10, "ab"}, {0x50, ""}}, true, true, 0x10, 0x50, false},
        PlacingCase{"AnEmptyBlockBelowTheData", {{0x50, ""}, {0x10, "ab"}}, true, true, 0x10, 0x50, false},
        PlacingCase{"MeetingInTheImageAlone", {{0x00001000, "ab"}, {0x01001001, "XY"}}, true, false, 0x1000, 0x1003,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// Records what a writer is given.
class RecordingWriter : public vbf::BlockWriter {
public:
    void Write(const vbf::DataBlock& block) override {
        written.push_back({static_cast<std::uint32_t>(block.address),
                           std::string(reinterpret_cast<const char*>(block.data), block.length)});
    }
    std::error_code Commit() override { return {}; }
    std::vector<Stored> written;
};

bool operator==(const Stored& a, const Stored& b) { return a.address == b.address && a.data == b.data; }
void PrintTo(const Stored& s, std::ostream* out) { *out << std::hex << s.address << ":" << s.data; }

// Blocks out of order, set aside and written back in address order, later blocks winning;
// under the image's rule, at their image offsets. The blocks keep their stored addresses for
// the overlap warnings.
TEST(SetAside, WritesTheMemoryInAddressOrder) {
    const std::vector<Stored> blocks = {{0x01000300, "cccc"}, {0x100, "aaaa"}, {0x102, "XY"}, {0x200, ""}};
    struct Case {
        bool imageRule;
        std::vector<Stored> written;
    };
    for (const Case& c : {Case{false, {{0x100, "aa"}, {0x102, "XY"}, {0x01000300, "cccc"}}},
                          Case{true, {{0x100, "aa"}, {0x102, "XY"}, {0x300, "cccc"}}}}) {
        vbf::SetAsideHandler handler(!c.imageRule);
        ASSERT_TRUE(Read(blocks, handler).Delivered());
        std::vector<std::uint64_t> stored;
        for (const vbf::DataBlock& block : handler.Blocks()) stored.push_back(block.address);
        EXPECT_EQ(stored, (std::vector<std::uint64_t>{0x01000300, 0x100, 0x102, 0x200}));
        RecordingWriter writer;
        ASSERT_FALSE(handler.WriteInOrder(writer));
        EXPECT_EQ(writer.written, c.written) << (c.imageRule ? "image" : "real addresses");
    }
}

// Data may span 0x10 bytes at most.
vbf::Status SpanOf16(std::uint64_t start, std::uint64_t end) {
    return end - start > 0x10 ? vbf::Status::SpanTooLarge : vbf::Status::Ok;
}

// The first piece that takes the data past the check refuses the file with the check's
// status, and the shape then takes that piece in, to tell why.
TEST(ShapeCheck, RefusesTheFirstPiecePastItAndShowsWhy) {
    vbf::ShapeWatcher watcher(/*realAddresses=*/true);
    watcher.LimitTo(SpanOf16);
    const vbf::ContainerRead stream = Read({{0x100, "ab"}, {0x108, "cd"}, {0x120, "ef"}, {0x80, "gh"}}, watcher);
    EXPECT_EQ(stream.status, vbf::Status::SpanTooLarge);
    EXPECT_EQ(watcher.Shape().Start(), 0x100u);
    EXPECT_EQ(watcher.Shape().End(), 0x122u);

    vbf::ShapeWatcher within(/*realAddresses=*/true);
    within.LimitTo(SpanOf16);
    EXPECT_TRUE(Read({{0x100, "ab"}, {0x10E, "cd"}}, within).Delivered());
}

// A file read once keeps each block's stored address (not its image offset) and data length
// for the overlap warnings; every block is there, an empty one holding nothing.
TEST(Extents, KeepEveryBlockOfAFileReadOnce) {
    std::deque<vbf::Extent> extents;
    vbf::ShapeWatcher handler(/*realAddresses=*/false, &extents);
    const vbf::ContainerRead stream = Read({{0x01001000, "abc"}, {0x20, ""}, {0x30, "d"}}, handler);
    const std::vector<vbf::DataBlock> blocks = vbf::AllBlocks(extents, stream.blocks);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].address, 0x01001000u);
    EXPECT_EQ(blocks[0].length, 3u);
    EXPECT_EQ(blocks[1].length, 0u);
    EXPECT_EQ(blocks[2].address, 0x30u);
    EXPECT_EQ(blocks[2].length, 1u);
}

}  // namespace

// A block's file name reads back as the block it was written for, and no other spelling of
// it reads at all: vbfpack packs by these names.
TEST(UnpackedFolderNames, ReadBackOnlyAsWritten) {
    for (const std::size_t index : std::vector<std::size_t>{0, 8, 98, 99, 12344}) {
        const std::string name = vbf::UnpackedFolder::BlockFileName(index, 0x8000ABCD);
        const auto named = vbf::UnpackedFolder::ReadBlockFileName(name);
        ASSERT_TRUE(named) << name;
        EXPECT_EQ(named->index, index) << name;
        EXPECT_EQ(named->address, 0x8000ABCDu) << name;
    }
    EXPECT_EQ(vbf::UnpackedFolder::BlockFileName(99, 0x1F), "100_0000001F.bin");
    EXPECT_TRUE(vbf::UnpackedFolder::ReadBlockFileName("01_8000abcd.bin"));  // hex of either case
    for (const char* name : {"00_80000000.bin", "1_80000000.bin", "001_80000000.bin", "0100_80000000.bin",
                             "01_8000000.bin", "01_800000000.bin", "01_8000000G.bin", "01_80000000.BIN",
                             "+1_80000000.bin", "01_+8000000.bin", "_80000000.bin",
                             "99999999999999999999999_00000000.bin"}) {
        EXPECT_FALSE(vbf::UnpackedFolder::ReadBlockFileName(name)) << name;
    }
}
