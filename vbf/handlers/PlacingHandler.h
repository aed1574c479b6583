#pragma once
// The outputs written as the input is read: each block's data goes on at its address as it
// passes, to a file written in place or to a writer that takes data in address order, and
// the blocks' places tell whether the output so made is the file's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>

#include "vbf/Status.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/handlers/DataShape.h"
#include "vbf/writers/BlockWriter.h"
#include "vbf/writers/PositionedImage.h"

namespace vbf {

// Watches the data's shape as ShapeWatcher does, and places the data as it passes.
class PlacingHandler : public ShapeWatcher {
public:
    // As ShapeWatcher's.
    explicit PlacingHandler(bool realAddresses, std::deque<Extent>* extents = nullptr)
        : ShapeWatcher(realAddresses, extents) {}

    // The data goes to `image`, each piece at its address less `base` (none: the first
    // piece's address), in any order; none that lies below the base or reaches past `limit`
    // bytes beyond it.
    void WriteTo(PositionedImage& image, std::optional<std::uint64_t> base, std::uint64_t limit);
    // The data goes to `writer` while the blocks come in order, apart.
    void WriteTo(BlockWriter& writer) { writer_ = &writer; }

    Status Data(const BlockInFile& block, std::uint64_t position, const unsigned char* data,
                std::size_t length) override;
    std::uint64_t CopyUnread(const BlockInFile& block, std::uint64_t position, std::FILE* input,
                             std::uint64_t inputOffset, std::uint64_t length) override;

    // Some data could not go where it belongs: what was written is not the output.
    bool Misplaced() const { return misplaced_; }

private:
    // `length` bytes at `address` have passed: noted, and the writer that takes the data in
    // address order let go once the blocks come out of it.
    void Passed(const BlockInFile& block, std::uint64_t position, std::uint64_t address, std::uint64_t length);
    // The piece's offset in the image, when it has one there.
    std::optional<std::uint64_t> ImageOffset(std::uint64_t address, std::uint64_t length);

    PositionedImage* image_ = nullptr;
    std::optional<std::uint64_t> base_;
    std::uint64_t limit_ = 0;
    BlockWriter* writer_ = nullptr;
    bool misplaced_ = false;
};

}  // namespace vbf
