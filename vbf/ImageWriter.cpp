#include "ImageWriter.h"

namespace vbf {

ImageWriter::ImageWriter(ByteSink& sink, std::uint64_t imageLength)
    : sink_(sink),
      imageLength_(imageLength),
      // Not initialised: the placer sets every byte.
      image_(NewLargeArray(imageLength)),
      placer_(image_.get(), imageLength) {}

void ImageWriter::Write(const DataBlock& block) { placer_.Place(block.address, block.data, block.length, block.bufferEnd); }

std::error_code ImageWriter::Commit() {
    if (const std::error_code error = sink_.Write(image_.get(), imageLength_)) {
        return error;
    }
    return sink_.Commit();
}

}  // namespace vbf
