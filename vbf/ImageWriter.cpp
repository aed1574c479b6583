#include "vbf/ImageWriter.h"

#include <algorithm>
#include <cstring>

namespace vbf {

ImageWriter::ImageWriter(ByteSink& sink, std::uint64_t imageLength, unsigned char fill)
    : sink_(sink),
      imageLength_(imageLength),
      // Not initialised: the placer sets every byte.
      image_(NewLargeArray(imageLength)),
      placer_(image_.get(), imageLength),
      fill_(fill) {}

void ImageWriter::Write(const DataBlock& block) {
    placer_.Place(block.address, block.data, block.length, block.bufferEnd);
    // The placer zeroed the gap before the block; nothing lands there later.
    if (fill_ != 0 && block.address > covered_) {
        std::memset(image_.get() + covered_, fill_, block.address - covered_);
    }
    covered_ = std::max(covered_, block.address + block.length);
}

std::error_code ImageWriter::Commit() {
    if (const std::error_code error = sink_.Write(image_.get(), imageLength_)) {
        return error;
    }
    return sink_.Commit();
}

}  // namespace vbf
