#include "ImageWriter.h"

#include <utility>

#include "OutputFile.h"

namespace vbf {

ImageWriter::ImageWriter(std::filesystem::path target, const unsigned char* inputEnd, std::uint64_t imageLength)
    : target_(std::move(target)),
      imageLength_(imageLength),
      // Not initialised: the placer sets every byte.
      image_(NewLargeArray(imageLength)),
      placer_(inputEnd, image_.get(), imageLength) {}

std::error_code ImageWriter::Commit() { return WriteFileSafely(target_, image_.get(), imageLength_); }

}  // namespace vbf
