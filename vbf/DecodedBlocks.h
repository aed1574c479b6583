#pragma once
// The blocks of a checked container with their data as the ECU receives it: the stored
// bytes, or what they decode to.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vbf/BlockWriter.h"
#include "vbf/Container.h"
#include "vbf/DataFormat.h"

namespace vbf {

// Decoded data of one file may not pass this: a stream that claims more is refused rather
// than allowed to fill memory or the disk.
inline constexpr std::uint64_t kDecodedDataLimit = std::uint64_t{4} << 30;

struct DecodedBlock {
    BlockRecord stored;  // as in the file
    DataBlock data;      // what the ECU receives
};

struct DecodedBlocks {
    Status status = Status::Ok;   // Ok, CorruptCompressedData or DecodedTooLarge
    std::size_t failedBlock = 0;  // the block (from 0) that could not be decoded
    std::vector<DecodedBlock> blocks;
    std::vector<std::vector<unsigned char>> decoded;  // the data that `blocks` point into
};

// The blocks that `scan` passed, each decoded as `compression` says; at most `limit`
// decoded bytes in all.
DecodedBlocks DecodeBlocks(const unsigned char* input, std::uint64_t inputLength, const BlockScan& scan,
                           Compression compression, std::uint64_t limit = kDecodedDataLimit);

}  // namespace vbf
