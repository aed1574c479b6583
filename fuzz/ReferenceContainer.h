#pragma once
// A plain model of a container held in memory, written apart from the reader so that the
// fuzz targets can compare the reader with it: the header found by a search of the whole
// input, the blocks walked by their length fields, each decoded whole, the checksums
// computed over the bytes as they lie.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vbf/writers/BlockWriter.h"
#include "vbf/DataFormat.h"
#include "vbf/Status.h"

struct ReferenceBlock {
    std::uint32_t address;
    std::vector<unsigned char> data;  // as the ECU receives it
    std::size_t trailerLength;        // 2, or fewer where the file ends inside it
    std::uint16_t trailer;            // only when whole
    std::uint16_t computed;           // the CRC-16 of `data`
};

struct ReferenceContainer {
    // HeaderNotFound (a "}" that ends the file included), NotVbf, NoDataBlocks, BlockPastEnd,
    // the data format's refusal, CorruptCompressedData, DecoderNeedsMoreMemory or
    // DecodedTooLarge (the decoded data passes the limit, whatever follows it in the block:
    // a reader that decodes in pieces may find the block undecodable first); Ok.
    vbf::Status status = vbf::Status::Ok;
    std::size_t headerEnd = 0;
    vbf::DataFormat format;
    std::size_t blocksWhole = 0;        // blocks whose data the file holds
    std::size_t failedBlock = 0;        // for a decoding refusal
    std::vector<ReferenceBlock> blocks;  // decoded, up to the first that fails
    std::optional<std::string> fileChecksumWritten;
    std::uint32_t fileChecksumComputed = 0;

    // The blocks at their addresses, or their image offsets (`inImage`).
    std::vector<vbf::DataBlock> DataBlocks(bool inImage) const;
};

ReferenceContainer ReadReference(const unsigned char* input, std::size_t length, std::uint64_t decodedLimit);
