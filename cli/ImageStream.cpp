/*
 * ImageSink takes a container's data piece by piece and puts each at its block's address, masked
 * by the image rule, plus the piece's position. With an image, the data is written there; with an
 * extents deque, each block's offset and length are kept. Place is shared by both paths: it
 * records where the data so far ends, to tell whether blocks stay in order apart. ImageBlocksOf
 * reopens a file and streams it into a sink with no image to rebuild those extents. AllBlocks then
 * turns them into DataBlocks for the overlap search.
 */
#include "ImageStream.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "Container.h"
#include "FileSystem.h"

namespace {

// Where a block's data goes in the image: its address under the 24-bit rule.
std::uint32_t ImageStart(const vbf::StreamedBlock& block) { return block.address & vbf::kImageAddressMask; }

}  // namespace

std::uint64_t ImageSink::Place(const vbf::StreamedBlock& block, std::uint64_t position, std::uint64_t length) {
    const std::uint64_t offset = ImageStart(block) + position;
    // Only a block's first piece can start before end_, since its later pieces continue where the
    // previous ended. Block A at 0x1000 with 0x100 bytes sets end_ to 0x1100; block B starting at
    // 0x1080 then clears the flag.
    if (position == 0 && offset < end_) {
        inOrderApart_ = false;
    }
    // end_ follows the latest piece rather than the highest, so each new block is compared with
    // the one just before it.
    end_ = offset + length;
    if (extents_) {
        // The deque grows to reach this block's index, so blocks that sent no data keep zeroed
        // entries.
        extents_->resize(std::max(extents_->size(), block.index + 1));
        Extent& extent = (*extents_)[block.index];
        extent.offset = ImageStart(block);
        // A block's length is the sum of its pieces.
        extent.length += length;
    }
    return offset;
}

void ImageSink::Data(const vbf::StreamedBlock& block, std::uint64_t position, const unsigned char* data,
                     std::size_t length) {
    const std::uint64_t offset = Place(block, position, length);
    if (image_) {
        image_->Write(offset, data, length);
    }
}

bool ImageSink::CopyUnread(const vbf::StreamedBlock& block, std::uint64_t position, std::FILE* input,
                           std::uint64_t inputOffset, std::uint64_t length) {
    // Place runs only after a successful copy, so a failed or imageless copy leaves end_, the flag
    // and the extents untouched.
    if (!image_ || !image_->CopyUnread(ImageStart(block) + position, input, inputOffset, length)) {
        return false;
    }
    Place(block, position, length);
    return true;
}

std::optional<std::vector<vbf::DataBlock>> ImageBlocksOf(const std::string& file) {
    std::error_code error;
    const vbf::platform::OpenedFile input(
        vbf::platform::OpenForReading(std::filesystem::u8path(file), error));
    if (!input) {
        return std::nullopt;
    }
    std::deque<Extent> extents;
    // No image: the data is only measured, and each block's extent kept.
    ImageSink sink(nullptr, &extents);
    const vbf::StreamedContainer stream = vbf::StreamContainer(input.get(), sink);
    if (!stream.Delivered()) {  // the file changed or could not be read
        return std::nullopt;
    }
    return AllBlocks(extents, stream.blocks);
}

std::vector<vbf::DataBlock> AllBlocks(const std::deque<Extent>& extents, std::size_t blocks) {
    // Blocks beyond the extents, or with none, stay at address 0 with length 0.
    std::vector<vbf::DataBlock> all(blocks, vbf::DataBlock{0, nullptr, 0, nullptr});
    for (std::size_t i = 0; i < extents.size() && i < blocks; ++i) {
        all[i].address = extents[i].offset;
        all[i].length = extents[i].length;
    }
    return all;
}
