#pragma once
// Turns a VBF container held in memory into a flat image starting at address 0.
#include <cstdint>

#include "vbf/format/Container.h"

using vbf::CountMismatches;
using vbf::ReadBE32;
using vbf::kImageAddressMask;

// Status codes of VbfToImage.
enum : unsigned char {
    kImageBuilt = 0,
    kHeaderNotFoundStatus = 1,
    kNoDataBlocksStatus = 2,
    kNotVbfStatus = 3,
    kBlockPastEndStatus = 4,
    kBlockOutsideImageStatus = 5,
};

// Builds the image of `input` into `image`, whose capacity comes in through `imageSize`.
// On success returns 0 and sets `imageSize` to the output length: the largest block end.
// Otherwise shows the refusal's message and returns its code; the image and `imageSize` are
// then untouched.
unsigned char VbfToImage(const unsigned char* input, uint32_t inputLength, unsigned char* image,
                         uint32_t& imageSize);
