/*
 * Runs the container's two checksum checks. For each block, the trailer is compared with
 * Crc16CcittFalse of the block's data. For the whole file, file_checksum, found in the header
 * text, is compared with Crc32 of every byte after the header.
 */
#include "vbf/Verification.h"

#include "vbf/Checksums.h"
#include "vbf/HeaderFields.h"

namespace vbf {

std::vector<TrailerCheck> CheckTrailers(const std::vector<DecodedBlock>& blocks) {
    std::vector<TrailerCheck> checks;
    checks.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const BlockRecord& stored = blocks[i].stored;
        const DataBlock& data = blocks[i].data;
        // The trailer is read big-endian: bytes 0x12 0x34 give 0x1234. A cut trailer gives 0,
        // which Fails() ignores because Whole() is false.
        const std::uint16_t trailer =
            stored.trailerLength == kTrailerSize ? static_cast<std::uint16_t>(stored.trailer[0] << 8 | stored.trailer[1]) : 0;
        // Every block gets an entry, numbered by its position, and its CRC is computed even when
        // the trailer is cut.
        checks.push_back({i, stored.address, stored.trailerLength, trailer, Crc16CcittFalse(data.data, data.length)});
    }
    return checks;
}

FileChecksumCheck CheckFileChecksum(const unsigned char* input, std::uint64_t inputLength, std::uint64_t headerEnd) {
    FileChecksumCheck check;
    check.written = FindHeaderField(std::string_view(reinterpret_cast<const char*>(input), headerEnd), "file_checksum");
    if (check.written) {
        check.stored = ReadHeaderNumber(*check.written);
    }
    // Computed even when no file_checksum is written; headerEnd must not exceed inputLength.
    check.computed = Crc32(input + headerEnd, inputLength - headerEnd);
    return check;
}

}  // namespace vbf
