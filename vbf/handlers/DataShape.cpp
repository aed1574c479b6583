/*
 * ShapeWatcher turns each piece of block data into a place: the block's stored address, or its
 * image offset, plus the position in the block. It asks the optional span check about that place,
 * then notes the piece in its DataShape and, when given, in the per-block extents. BlocksOf runs a
 * second watcher over the rewound input and uses the extents only when that read ends as the first
 * did.
 */
#include "vbf/handlers/DataShape.h"

namespace vbf {

// The flat image ends where the last block in it ends, an empty one included; at real
// addresses the data alone says where an output ends.
void ShapeWatcher::BlockStarts(const BlockInFile& block) {
    if (!realAddresses_) {
        shape_.NoteReach(ImageOffset(block.address));
    }
}

Status ShapeWatcher::Data(const BlockInFile& block, std::uint64_t position, const unsigned char*,
                          std::size_t length) {
    const std::uint64_t place = PlaceOf(block, position);
    // Refusal reads the shape as it stood before this piece, so it must run before Note.
    const Status refusal = Refusal(place, length);
    Note(block, position, place, length);  // the shape tells why it is refused
    return refusal;
}

std::uint64_t ShapeWatcher::PlaceOf(const BlockInFile& block, std::uint64_t position) const {
    return (realAddresses_ ? block.address : ImageOffset(block.address)) + position;
}

Status ShapeWatcher::Refusal(std::uint64_t place, std::uint64_t length) const {
    if (!check_) {
        return Status::Ok;
    }
    // Example: with data so far from 0x100 to 0x200, a piece of 0x20 bytes at 0x80 is checked as
    // the span 0x80 to 0x200.
    return check_(shape_.StartWith(place), shape_.EndWith(place, length));
}

void ShapeWatcher::Note(const BlockInFile& block, std::uint64_t position, std::uint64_t place,
                        std::uint64_t length) {
    // Only a block's first piece, at position 0, can clear the in-order flag; later pieces of a
    // block only move the end.
    shape_.Note(place, length, position == 0);
    if (extents_) {
        // The lengths of a block's pieces add up in its extent.
        extents_->resize(std::max(extents_->size(), block.index + 1));
        Extent& extent = (*extents_)[block.index];
        extent.address = block.address;
        extent.length += length;
    }
}

std::vector<DataBlock> AllBlocks(const std::deque<Extent>& extents, std::size_t blocks) {
    // A block that no Data call reached keeps address 0 and length 0.
    std::vector<DataBlock> all(blocks, DataBlock{0, nullptr, 0, nullptr});
    for (std::size_t i = 0; i < extents.size() && i < blocks; ++i) {
        all[i].address = extents[i].address;
        all[i].length = extents[i].length;
    }
    return all;
}

std::optional<std::vector<DataBlock>> BlocksOf(const ContainerSource& input, const ContainerRead& first,
                                               const ReadOptions& reading) {
    if (input.Rewind()) {
        return std::nullopt;
    }
    std::deque<Extent> extents;
    ShapeWatcher watcher(/*realAddresses=*/true, &extents);
    const ContainerRead stream = ReadContainer(input, watcher, reading);
    // All three results must match the first read before these extents are taken for that file.
    if (stream.status != first.status || stream.blocks != first.blocks || stream.decodeStatus != first.decodeStatus) {
        return std::nullopt;  // the file changed or could not be read
    }
    return AllBlocks(extents, stream.blocks);
}

}  // namespace vbf
