/*
 * Receives a streamed container's block data and sends each piece to a block writer while the
 * shape check finds the pieces in order and apart, and to a positioned image at offsets from a
 * base address otherwise. A piece's address is its block's address, masked unless real addresses
 * are kept, plus its position in the block. Note records each placed piece in the shape check and,
 * when asked, in per-block extents, which BlocksOf gathers by streaming the file again.
 */
#include "PlacingSink.h"

#include <memory>

#include "Container.h"
#include "FileSystem.h"

namespace vbf {

void PlacingSink::WriteTo(PositionedImage& image, std::optional<std::uint64_t> base, std::uint64_t limit) {
    image_ = &image;
    base_ = base;
    limit_ = limit;
}

std::uint64_t PlacingSink::Address(const StreamedBlock& block) const {
    return realAddresses_ ? block.address : block.address & kImageAddressMask;
}

void PlacingSink::Note(const StreamedBlock& block, std::uint64_t position, std::uint64_t address,
                       std::uint64_t length) {
    shape_.Note(address, length, position == 0);
    // Once the pieces stop being in order and apart, the writer is dropped for good and later
    // pieces go to the image.
    if (writer_ && !shape_.InOrderApart()) {
        misplaced_ = true;
        writer_ = nullptr;
    }
    if (extents_) {
        // Grows the list to reach this block's index; a block's length is the sum of its pieces.
        extents_->resize(std::max(extents_->size(), block.index + 1));
        Extent& extent = (*extents_)[block.index];
        extent.address = static_cast<std::uint32_t>(Address(block));
        extent.length += length;
    }
}

std::optional<std::uint64_t> PlacingSink::ImageOffset(std::uint64_t address, std::uint64_t length) {
    if (!image_) {
        return std::nullopt;
    }
    if (!base_) {
        // With no base given, the first piece placed sets the base.
        base_ = address;
    }
    // With base 0x1000 and limit 0x100, a piece at 0x10F0 of 0x20 bytes ends 0x110 past the base
    // and is refused.
    if (address < *base_ || address + length - *base_ > limit_) {
        misplaced_ = true;
        image_ = nullptr;  // what it holds is not the output: it is not worth writing on
        return std::nullopt;
    }
    return address - *base_;
}

void PlacingSink::Data(const StreamedBlock& block, std::uint64_t position, const unsigned char* data,
                       std::size_t length) {
    const std::uint64_t address = Address(block) + position;
    Note(block, position, address, length);
    if (writer_) {
        writer_->Write({address, data, length, data + length});
    } else if (const auto offset = ImageOffset(address, length)) {
        image_->Write(*offset, data, length);
    }
}

bool PlacingSink::CopyUnread(const StreamedBlock& block, std::uint64_t position, std::FILE* input,
                             std::uint64_t inputOffset, std::uint64_t length) {
    const std::uint64_t address = Address(block) + position;
    const auto offset = ImageOffset(address, length);
    // Only a piece whose copy succeeds is noted, so a failed copy leaves the shape and extents as
    // they were.
    if (!offset || !image_->CopyUnread(*offset, input, inputOffset, length)) {
        return false;
    }
    Note(block, position, address, length);
    return true;
}

std::optional<std::vector<DataBlock>> BlocksOf(std::FILE* input, bool realAddresses, const StreamedContainer& first) {
    if (platform::SeekTo(input, 0)) {
        return std::nullopt;
    }
    std::deque<Extent> extents;
    PlacingSink sink(realAddresses, &extents);
    const StreamedContainer stream = StreamContainer(input, sink);
    if (stream.status != first.status || stream.blocks != first.blocks || stream.decodeStatus != first.decodeStatus) {
        return std::nullopt;  // the file changed or could not be read
    }
    return AllBlocks(extents, stream.blocks);
}

std::vector<DataBlock> AllBlocks(const std::deque<Extent>& extents, std::size_t blocks) {
    // Blocks with no extent stay at address 0 and length 0; none of these blocks carries a data
    // pointer.
    std::vector<DataBlock> all(blocks, DataBlock{0, nullptr, 0, nullptr});
    for (std::size_t i = 0; i < extents.size() && i < blocks; ++i) {
        all[i].address = extents[i].address;
        all[i].length = extents[i].length;
    }
    return all;
}

}  // namespace vbf
