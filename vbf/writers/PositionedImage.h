#pragma once
// A flat image written in place: each piece of data goes to its offset in the output as it
// arrives, a later piece overwriting an earlier one, so that the pieces may come in any order
// and nothing of the image is held. Gaps read as the fill byte: a zero fill leaves them to
// the file system (holes where it has them), another fill is written once, when data first
// lands beyond a gap. Small pieces that follow one another closely are gathered into one
// write.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <system_error>

#include "vbf/writers/OutputFile.h"

namespace vbf {

class PositionedImage {
public:
    PositionedImage(PositionedSink& file, unsigned char fill);

    void Write(std::uint64_t offset, const unsigned char* data, std::size_t length) {
        if (length == 0) {
            return;
        }
        if (FitsGathered(offset, length)) {
            Gather(offset, data, length);
        } else {
            WriteElsewhere(offset, data, length);
        }
    }
    // CopyAt of the file: `length` bytes of `input` at `inputOffset` to `offset`, unread; how
    // many were copied (0, and nothing done, where the system cannot).
    std::uint64_t CopyUnread(std::uint64_t offset, std::FILE* input, std::uint64_t inputOffset, std::uint64_t length);

    // Makes the image at least `length` bytes long, the fill byte up to there.
    void ExtendTo(std::uint64_t length) {
        if (length > covered_) {
            const unsigned char last = fill_;
            Write(length - 1, &last, 1);
        }
    }

    // Writes what is gathered; the first failure of any write, if any.
    std::error_code Flush();

    // The image's length: the largest end of a piece written.
    std::uint64_t Length() const { return covered_; }

private:
    bool FitsGathered(std::uint64_t offset, std::size_t length) const {
        return gathering_ && offset >= gatherStart_ && offset <= covered_ + kLargestGatheredGap &&
               offset + length - gatherStart_ <= kGatherCapacity;
    }
    void Gather(std::uint64_t offset, const unsigned char* data, std::size_t length) {
        unsigned char* const window = gather_.get();
        if (offset > covered_) {
            // The gaps between many tiny blocks are a few bytes: one store of eight fill bytes
            // (the bytes past the gap are overwritten or lie beyond what is written).
            const std::uint64_t gap = offset - covered_;
            if (gap <= sizeof fills_) {
                std::memcpy(window + (covered_ - gatherStart_), &fills_, sizeof fills_);
            } else {
                std::memset(window + (covered_ - gatherStart_), fill_, gap);
            }
        }
        std::memcpy(window + (offset - gatherStart_), data, length);
        covered_ = std::max(covered_, offset + length);
    }
    // Starts gathering anew, or writes the piece through.
    void WriteElsewhere(std::uint64_t offset, const unsigned char* data, std::size_t length);
    static bool AllZeros(const unsigned char* data, std::size_t length);
    void WriteThrough(std::uint64_t offset, const unsigned char* data, std::size_t length);
    // Makes [covered_, offset) the fill byte, or leaves it a gap of zeros.
    void FillUpTo(std::uint64_t offset);

    static constexpr std::size_t kGatherCapacity = std::size_t{256} << 10;
    // A gap this short inside gathered pieces costs less written than a second write.
    static constexpr std::size_t kLargestGatheredGap = 4096;

    PositionedSink& file_;
    const unsigned char fill_;
    const std::uint64_t fills_;  // eight fill bytes
    std::unique_ptr<unsigned char[]> gather_;
    // The gathered bytes are the image's [gatherStart_, covered_) when gathering_. Every
    // offset below covered_ holds data or fill, in the file or gathered.
    bool gathering_ = false;
    std::uint64_t gatherStart_ = 0;
    std::uint64_t covered_ = 0;
    std::error_code error_;
};

}  // namespace vbf
