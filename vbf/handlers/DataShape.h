#pragma once
// What the blocks' data covers, learned as the data passes: whether the blocks come in address
// order without overlapping, where the data starts and where the output ends, and where each
// block lies. The handlers that place the data learn it so, and so does whatever only needs to
// know it: the report, the files per block, the list of the blocks read again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "vbf/Status.h"
#include "vbf/format/Container.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/writers/BlockWriter.h"

namespace vbf {

// Where a block's data lies (its address as stored), kept small: a pipe of a million blocks
// keeps as many.
struct Extent {
    std::uint32_t address = 0;
    std::uint64_t length = 0;
};

// What the data of the blocks covers.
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

// Learns the data's shape as the blocks pass, and holds the data to a check; keeps nothing of
// the data itself.
class ShapeWatcher : public BlockHandler {
public:
    // `realAddresses` false: the blocks' addresses under the image's 24-bit rule. `extents`
    // given: each block's stored address and data length are kept there, in file order, for
    // an input that cannot be read again.
    explicit ShapeWatcher(bool realAddresses, std::deque<Extent>* extents = nullptr)
        : realAddresses_(realAddresses), extents_(extents) {}

    // The data must fit `check` (at real addresses, or image offsets): the first piece that
    // does not refuses the file with its status, as soon as it comes.
    void LimitTo(SpanCheck check) { check_ = check; }

    void BlockStarts(const BlockInFile& block) override;
    Status Data(const BlockInFile& block, std::uint64_t position, const unsigned char* data,
                std::size_t length) override;

    const DataShape& Shape() const { return shape_; }

protected:
    // Where the piece at `position` of `block` lies: at its address, or its image offset.
    std::uint64_t PlaceOf(const BlockInFile& block, std::uint64_t position) const;
    // Why `length` bytes at `place` would take the data past the check, if they would.
    Status Refusal(std::uint64_t place, std::uint64_t length) const;
    // `length` bytes at `place` have passed, from `position` in `block`.
    void Note(const BlockInFile& block, std::uint64_t position, std::uint64_t place, std::uint64_t length);

private:
    const bool realAddresses_;
    std::deque<Extent>* const extents_;
    SpanCheck check_ = nullptr;
    DataShape shape_;
};

// The blocks of `extents` (a ShapeWatcher's, of a stream that found `blocks` blocks) as the
// overlap search takes them, at their stored addresses: every block, an empty one where no
// data came.
std::vector<DataBlock> AllBlocks(const std::deque<Extent>& extents, std::size_t blocks);

// Every block of a container at its stored address with the length of its data (the data
// itself not kept), read again from the start of `input`, which gave `first` when it was read
// before with `reading`; none when it cannot be read again, or reads otherwise.
std::optional<std::vector<DataBlock>> BlocksOf(const ContainerSource& input, const ContainerRead& first,
                                               const ReadOptions& reading);

}  // namespace vbf
