#pragma once
// The image format in one pass: each block's data goes to its offset in the image as it is
// read, and the blocks' order tells whether any may overlap another.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "BlockWriter.h"
#include "ContainerStream.h"
#include "PositionedImage.h"

// Where a block's data lies in the image, kept small: a pipe of a million blocks keeps as
// many.
struct Extent {
    std::uint32_t offset = 0;
    std::uint64_t length = 0;
};

class ImageSink : public vbf::BlockDataSink {
public:
    // `image` null: the data is checked but goes nowhere. `extents` given: each block's image
    // offset and data length (no data) are kept there, in file order, for an input that
    // cannot be read again.
    explicit ImageSink(vbf::PositionedImage* image, std::deque<Extent>* extents = nullptr)
        : image_(image), extents_(extents) {}

    void Data(const vbf::StreamedBlock& block, std::uint64_t position, const unsigned char* data,
              std::size_t length) override;
    bool CopyUnread(const vbf::StreamedBlock& block, std::uint64_t position, std::FILE* input,
                    std::uint64_t inputOffset, std::uint64_t length) override;

    // Each block with data started at or after the end of the one before: none overlaps.
    bool InOrderApart() const { return inOrderApart_; }

private:
    // The image offset of the piece, noting whether the blocks stay in order.
    std::uint64_t Place(const vbf::StreamedBlock& block, std::uint64_t position, std::uint64_t length);

    vbf::PositionedImage* const image_;
    std::deque<Extent>* const extents_;
    bool inOrderApart_ = true;
    std::uint64_t end_ = 0;  // of the data handed on so far
};

// The blocks of `extents` (ImageSink's, of a stream that found `blocks` blocks) as the
// overlap search takes them: every block, an empty one where no data came.
std::vector<vbf::DataBlock> AllBlocks(const std::deque<Extent>& extents, std::size_t blocks);

// Every block of a container with its place in the image and the length of its data (the
// data itself not kept), read again from `file`; none when it cannot be read again whole.
std::optional<std::vector<vbf::DataBlock>> ImageBlocksOf(const std::string& file);
