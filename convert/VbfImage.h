#pragma once
// Turns a VBF container held in memory into a flat image starting at address 0.
#include <cstdint>
#include <vector>

#include "vbf/format/Container.h"
#include "vbf/platform/LargeBuffer.h"

using vbf::CountMismatches;
using vbf::ReadBE32;
using vbf::kImageAddressMask;

struct BlockInfo {
    uint32_t address;            // as stored, before masking to the image
    uint32_t length;             // number of data bytes
    const unsigned char* data;   // the block's bytes inside the input it was read from
};

// The blocks of the last successful VbfToImage, in file order. Entries point into that
// call's input and are valid only while it lives.
using BlockList = std::vector<BlockInfo, vbf::LargeAllocator<BlockInfo>>;
extern BlockList BlockTable;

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
// Otherwise shows the refusal's message and returns its code; the image, `imageSize` and
// BlockTable are then untouched.
unsigned char VbfToImage(const unsigned char* input, uint32_t inputLength, unsigned char* image,
                         uint32_t& imageSize);
