#include "vbf/writers/PositionedImage.h"

#include <algorithm>
#include <cstring>

namespace vbf {

PositionedImage::PositionedImage(PositionedSink& file, unsigned char fill)
    : file_(file),
      fill_(fill),
      fills_(std::uint64_t{fill} * 0x0101010101010101u),
      // Room for the eight fill bytes that Gather may store past a gap at the window's end.
      gather_(new unsigned char[kGatherCapacity + sizeof fills_]) {}

void PositionedImage::WriteElsewhere(std::uint64_t offset, const unsigned char* data, std::size_t length) {
    if (error_) {
        return;
    }
    const bool startsNewGathering = offset >= covered_ && length < kGatherCapacity / 2;
    // Whatever is gathered goes first, so that a piece written through lands on top of it.
    Flush();
    if (startsNewGathering) {
        FillUpTo(offset);
        gathering_ = true;
        gatherStart_ = offset;
        covered_ = offset;
        Gather(offset, data, length);
    } else if (fill_ == 0 && offset >= covered_ && AllZeros(data, length)) {
        // Zeros past the end are a gap of zero fill: left to the file system, which makes a
        // hole of it where it can (so that a block of zeros costs no disk); its last byte
        // makes the file that long.
        WriteThrough(offset + length - 1, data + length - 1, 1);
    } else {
        WriteThrough(offset, data, length);
    }
}

bool PositionedImage::AllZeros(const unsigned char* data, std::size_t length) {
    return data[0] == 0 && std::memcmp(data, data + 1, length - 1) == 0;
}

void PositionedImage::WriteThrough(std::uint64_t offset, const unsigned char* data, std::size_t length) {
    FillUpTo(offset);
    if (!error_) {
        error_ = file_.WriteAt(offset, data, length);
    }
    covered_ = std::max(covered_, offset + length);
}

void PositionedImage::FillUpTo(std::uint64_t offset) {
    if (fill_ == 0 || offset <= covered_) {
        return;
    }
    unsigned char* const filled = gather_.get();  // free: called only when nothing is gathered
    std::memset(filled, fill_, static_cast<std::size_t>(std::min<std::uint64_t>(kGatherCapacity, offset - covered_)));
    for (std::uint64_t at = covered_; at < offset && !error_;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(kGatherCapacity, offset - at));
        error_ = file_.WriteAt(at, filled, piece);
        at += piece;
    }
    covered_ = offset;
}

std::uint64_t PositionedImage::CopyUnread(std::uint64_t offset, std::FILE* input, std::uint64_t inputOffset,
                                          std::uint64_t length) {
    Flush();
    FillUpTo(offset);
    std::uint64_t copied = 0;
    if (!error_) {
        error_ = file_.CopyAt(offset, input, inputOffset, length, copied);
    }
    covered_ = std::max(covered_, offset + copied);
    return copied;
}

std::error_code PositionedImage::Flush() {
    if (gathering_) {
        gathering_ = false;
        if (!error_) {
            error_ = file_.WriteAt(gatherStart_, gather_.get(), static_cast<std::size_t>(covered_ - gatherStart_));
        }
    }
    return error_;
}

}  // namespace vbf
