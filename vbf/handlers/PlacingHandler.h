#pragma once
// The outputs written as the input is read: each block's data goes on at its address as it
// passes, to a file written in place or to a writer that takes data in address order, and
// the blocks' places tell whether the output so made is the file's.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vbf/writers/BlockWriter.h"
#include "vbf/platform/FileSystem.h"
#include "vbf/writers/MemoryMap.h"
#include "vbf/format/Container.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/writers/PositionedImage.h"
#include "vbf/writers/SplitWriter.h"

namespace vbf {

// Where a block's data goes: its address, or under the image's 24-bit rule.
inline std::uint64_t BlockAddress(const BlockInFile& block, bool realAddresses) {
    return realAddresses ? block.address : ImageOffset(block.address);
}

// Where a block's data lies (its address as stored), kept small: a pipe of a million blocks
// keeps as many.
struct Extent {
    std::uint32_t address = 0;
    std::uint64_t length = 0;
};

// What the data of the blocks covers, learned as it passes.
class DataShape {
public:
    // A piece of data at `address`; `startsBlock` for the first of a block.
    void Note(std::uint64_t address, std::uint64_t length, bool startsBlock) {
        if (startsBlock && address < last_) {
            inOrderApart_ = false;
        }
        last_ = address + length;
        start_ = std::min(start_, address);
        end_ = std::max(end_, last_);
    }
    // A block that reaches `address` whether data follows or not, as an empty block reaches
    // into the flat image.
    void NoteReach(std::uint64_t address) { reach_ = std::max(reach_, address); }

    // Each block with data started at or after the end of the one before: none overlaps,
    // and the blocks are in address order.
    bool InOrderApart() const { return inOrderApart_; }
    // The lowest address with data, 0 without; and where the output ends: the highest end of
    // data, or a reach noted beyond it.
    std::uint64_t Start() const { return start_ == UINT64_MAX ? 0 : start_; }
    std::uint64_t End() const { return std::max(end_, reach_); }
    // The start and the end that a piece of `length` bytes at `address` would make.
    std::uint64_t StartWith(std::uint64_t address) const { return std::min(start_, address); }
    std::uint64_t EndWith(std::uint64_t address, std::uint64_t length) const {
        return std::max(End(), address + length);
    }
    bool operator==(const DataShape& other) const {
        return inOrderApart_ == other.inOrderApart_ && Start() == other.Start() && End() == other.End();
    }

private:
    bool inOrderApart_ = true;
    std::uint64_t last_ = 0;  // the end of the piece before
    std::uint64_t start_ = UINT64_MAX;
    std::uint64_t end_ = 0;
    std::uint64_t reach_ = 0;
};

// Whether data from `start` to `end` fits an output: Ok, or why not.
using SpanCheck = Status (*)(std::uint64_t start, std::uint64_t end);

class PlacingHandler : public BlockHandler {
public:
    // `realAddresses` false: the blocks' addresses under the image's 24-bit rule. `extents`
    // given: each block's stored address and data length are kept there, in file order, for
    // an input that cannot be read again.
    explicit PlacingHandler(bool realAddresses, std::deque<Extent>* extents = nullptr)
        : realAddresses_(realAddresses), extents_(extents) {}

    // The data goes to `image`, each piece at its address less `base` (none: the first
    // piece's address), in any order; none that lies below the base or reaches past `limit`
    // bytes beyond it.
    void WriteTo(PositionedImage& image, std::optional<std::uint64_t> base, std::uint64_t limit);
    // The data goes to `writer` while the blocks come in order, apart.
    void WriteTo(BlockWriter& writer) { writer_ = &writer; }
    // The data must fit `check` (at real addresses, or image offsets): the first piece that
    // does not refuses the file with its status, as soon as it comes.
    void LimitTo(SpanCheck check) { check_ = check; }

    void BlockStarts(const BlockInFile& block) override;
    Status Data(const BlockInFile& block, std::uint64_t position, const unsigned char* data,
                std::size_t length) override;
    std::uint64_t CopyUnread(const BlockInFile& block, std::uint64_t position, std::FILE* input,
                             std::uint64_t inputOffset, std::uint64_t length) override;

    const DataShape& Shape() const { return shape_; }
    // Some data could not go where it belongs: what was written is not the output.
    bool Misplaced() const { return misplaced_; }

private:
    // The piece's offset in the image, when it has one there.
    std::optional<std::uint64_t> ImageOffset(std::uint64_t address, std::uint64_t length);
    void Note(const BlockInFile& block, std::uint64_t position, std::uint64_t address, std::uint64_t length);
    // Why `length` bytes at `address` would take the data past the check, if they would.
    Status Refusal(std::uint64_t address, std::uint64_t length) const;

    const bool realAddresses_;
    std::deque<Extent>* const extents_;
    PositionedImage* image_ = nullptr;
    std::optional<std::uint64_t> base_;
    std::uint64_t limit_ = 0;
    BlockWriter* writer_ = nullptr;
    SpanCheck check_ = nullptr;
    DataShape shape_;
    bool misplaced_ = false;
};

// The blocks' data set aside in a temporary file as it passes (in memory where the system
// gives none), with each block's place, so that the memory they make can be written in
// address order afterwards, whatever the blocks' order.
class SetAsideHandler : public BlockHandler {
public:
    // `realAddresses`: as PlacingHandler's.
    explicit SetAsideHandler(bool realAddresses);

    void BlockStarts(const BlockInFile& block) override;
    Status Data(const BlockInFile& block, std::uint64_t position, const unsigned char* data,
                std::size_t length) override;

    // Every block at its stored address with the length of its data (the data itself not
    // here), in file order.
    const std::vector<DataBlock>& Blocks() const { return blocks_; }
    // Hands `writer` the memory that the blocks make, in address order, the later block
    // winning where blocks overlap; the first failure to keep the data aside or to read it
    // back, if any.
    std::error_code WriteInOrder(BlockWriter& writer);

private:
    // The part of the data kept that `part` is, handed to `writer`.
    std::error_code WritePart(const BlockPart& part, BlockWriter& writer);

    const bool realAddresses_;
    std::error_code error_;      // the first failure to keep the data in file_
    platform::OpenedFile file_;
    std::vector<unsigned char> held_;  // the data, where file_ could not be made
    std::unique_ptr<unsigned char[]> chunk_;  // what is read back from file_
    std::vector<DataBlock> blocks_;
    std::vector<std::uint64_t> offsets_;  // where each block's data starts in the file
    std::uint64_t kept_ = 0;
};

// The blocks of `extents` (PlacingHandler's, of a stream that found `blocks` blocks) as the
// overlap search takes them, at their stored addresses: every block, an empty one where no
// data came.
std::vector<DataBlock> AllBlocks(const std::deque<Extent>& extents, std::size_t blocks);

// Every block of a container at its stored address with the length of its data (the data
// itself not kept), read again from the start of `input`, which gave `first` when it was read
// before with `reading`; none when it cannot be read again, or reads otherwise.
std::optional<std::vector<DataBlock>> BlocksOf(const ContainerSource& input, const ContainerRead& first,
                                               const ReadOptions& reading);

// Each block's data into a file of its own as it passes, and where the blocks lie.
class BlockFilesHandler : public BlockHandler {
public:
    // `check`: as PlacingHandler's LimitTo.
    BlockFilesHandler(SplitWriter& writer, SpanCheck check) : writer_(writer) { places_.LimitTo(check); }

    void BlockStarts(const BlockInFile& block) override { writer_.Begin(block.address); }
    Status Data(const BlockInFile& block, std::uint64_t position, const unsigned char* data,
                std::size_t length) override {
        const Status status = places_.Data(block, position, data, length);
        if (status == Status::Ok) writer_.Append(data, length);
        return status;
    }

    const DataShape& Shape() const { return places_.Shape(); }

private:
    SplitWriter& writer_;
    PlacingHandler places_{/*realAddresses=*/true};
};

}  // namespace vbf
