#pragma once
// Lays blocks into a flat image in memory, each at its address taken modulo 16 MiB, with
// zeros wherever no block lies.
#include <cstdint>

// The image is zeroed just ahead of the blocks rather than all at once first, so that a
// large block's span is written only once and small blocks land on zeros that are still in
// cache. Every block must lie within the image's first `imageLength` bytes (its caller
// checks it).
class ImagePlacer {
public:
    ImagePlacer(unsigned char* image, std::uint64_t imageLength) : image_(image), imageLength_(imageLength) {}

    // Puts the data at image offset `start` (an address after the 16 MiB rule). Later blocks
    // overwrite earlier ones where they overlap. Once the block that ends last has been
    // placed, with the others, every byte of the image is set. The data lies in a buffer that
    // ends at `bufferEnd`.
    void Place(std::uint64_t start, const unsigned char* data, std::uint64_t length, const unsigned char* bufferEnd);

private:
    void ZeroAhead(std::uint64_t start, std::uint64_t end);
    void ZeroUpTo(std::uint64_t end);
    void Copy(std::uint64_t start, const unsigned char* data, std::uint64_t length, const unsigned char* bufferEnd);

    unsigned char* const image_;
    const std::uint64_t imageLength_;
    std::uint64_t zeroed_ = 0;
};
