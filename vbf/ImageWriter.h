#pragma once
// The flat image: every block at its address taken modulo 16 MiB, zeros between, from
// address 0 to the largest block end; later blocks win where blocks overlap.
#include <filesystem>

#include "BlockWriter.h"
#include "ImagePlacer.h"
#include "LargeBuffer.h"

namespace vbf {

class ImageWriter : public BlockWriter {
public:
    // `imageLength` is ScanContainer's; `inputEnd` ends the input the blocks point into.
    ImageWriter(std::filesystem::path target, const unsigned char* inputEnd, std::uint64_t imageLength);

    void Write(const BlockRecord& block) override { placer_.Place(block.address, block.data, block.length); }
    // Writes the image to the target through an OutputFile.
    std::error_code Commit() override;

private:
    std::filesystem::path target_;
    std::uint64_t imageLength_;
    LargeArray image_;
    ImagePlacer placer_;
};

}  // namespace vbf
