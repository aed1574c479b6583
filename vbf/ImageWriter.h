#pragma once
// The flat image: every block at its address taken modulo 16 MiB, the fill byte between, from
// address 0 to the largest block end; later blocks win where blocks overlap.
#include "vbf/BlockWriter.h"
#include "vbf/ImagePlacer.h"
#include "vbf/LargeBuffer.h"
#include "vbf/OutputFile.h"

namespace vbf {

// It receives data at image offsets: addresses after the 16 MiB rule, as the segments of a
// memory resolved from masked addresses are (such a segment may start past 16 MiB, where a
// block's data runs on).
class ImageWriter : public BlockWriter {
public:
    // `imageLength`: the largest block end after the 24-bit rule (ScanContainer's for stored
    // data).
    ImageWriter(ByteSink& sink, std::uint64_t imageLength, unsigned char fill = 0x00);

    // Data in address order, none overlapping another (a memory's segments).
    void Write(const DataBlock& block) override;
    // Writes the image to the sink and commits it.
    std::error_code Commit() override;

private:
    ByteSink& sink_;
    std::uint64_t imageLength_;
    LargeArray image_;
    ImagePlacer placer_;
    const unsigned char fill_;
    std::uint64_t covered_ = 0;  // the end of the data written so far
};

}  // namespace vbf
