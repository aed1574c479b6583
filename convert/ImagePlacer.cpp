#include "convert/ImagePlacer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t kZeroStep = std::uint64_t{1} << 16;
constexpr std::uint32_t kWord = 8;

}  // namespace

void ImagePlacer::Place(std::uint64_t start, const unsigned char* data, std::uint64_t length,
                        const unsigned char* bufferEnd) {
    ZeroAhead(start, start + length);
    Copy(start, data, length, bufferEnd);
}

// Below `zeroed_` the image holds zeros or block data. Zeroing goes a step at a time, small
// enough that the blocks land on it while it is still in cache; the span of a block of a
// step or more is not zeroed at all, since the block fills it.
void ImagePlacer::ZeroAhead(std::uint64_t start, std::uint64_t end) {
    if (end <= zeroed_) {
        return;
    }
    if (end - start >= kZeroStep) {
        ZeroUpTo(start);
        zeroed_ = end;
    } else {
        ZeroUpTo(std::min(imageLength_, std::max(end, zeroed_ + kZeroStep)));
    }
}

void ImagePlacer::ZeroUpTo(std::uint64_t end) {
    if (end > zeroed_) {
        std::memset(image_ + zeroed_, 0, end - zeroed_);
        zeroed_ = end;
    }
}

// Data of a word or less is merged into the image a whole word at a time, the bytes after
// it written back as they were: with many tiny blocks, picking a copy by the length costs
// more than the copy. Both words must lie inside their buffers, and the written one inside
// the image, so that no page past the image is touched.
void ImagePlacer::Copy(std::uint64_t start, const unsigned char* data, std::uint64_t length,
                       const unsigned char* bufferEnd) {
    unsigned char* const to = image_ + start;
    if (length <= kWord && start + kWord <= imageLength_ && data + kWord <= bufferEnd) {
        // `length` bytes of ones, then zeros, in memory order on any host.
        static constexpr unsigned char kLeadingBytes[2 * kWord] = {
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
        std::uint64_t mask, merged, bytes;
        std::memcpy(&mask, kLeadingBytes + kWord - length, kWord);
        std::memcpy(&merged, to, kWord);
        std::memcpy(&bytes, data, kWord);
        merged = (bytes & mask) | (merged & ~mask);
        std::memcpy(to, &merged, kWord);
    } else {
        std::memcpy(to, data, length);
    }
}
