#pragma once
// What a container's checksums say of its data: each block's trailer against the CRC-16 of
// its data as the ECU receives it, and the header's file_checksum against the CRC-32 of
// everything after the header.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vbf/DecodedBlocks.h"

namespace vbf {

struct TrailerCheck {
    std::size_t block;           // from 0, in file order
    std::uint32_t address;
    std::size_t trailerLength;   // 2, or fewer when the file ends inside the trailer
    std::uint16_t stored;        // only when the trailer is whole
    std::uint16_t computed;

    bool Whole() const { return trailerLength == kTrailerSize; }
    // A trailer that the file cuts off cannot be checked, and does not fail.
    bool Fails() const { return Whole() && stored != computed; }
};

std::vector<TrailerCheck> CheckTrailers(const std::vector<DecodedBlock>& blocks);

struct FileChecksumCheck {
    std::optional<std::string> written;  // the header's file_checksum, as written
    std::optional<std::uint32_t> stored; // its value, when it is a number
    std::uint32_t computed;

    // A file_checksum that is not a number cannot be compared: it is no mismatch, but the
    // file goes unverified by it. An absent one is neither.
    bool Unreadable() const { return written && !stored; }
    bool Fails() const { return stored && *stored != computed; }
};

FileChecksumCheck CheckFileChecksum(const unsigned char* input, std::uint64_t inputLength, std::uint64_t headerEnd);

}  // namespace vbf
