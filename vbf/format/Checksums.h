#pragma once
// The checksums of a VBF container: CRC-16/CCITT-FALSE of each block's data in its trailer,
// and CRC-32 (zlib's) of everything after the header in the header's file_checksum.
#include <cstddef>
#include <array>
#include <cstdint>

#include "vbf/format/Crc16Folding.h"

namespace vbf {

// Slicing by eight: table k gives the CRC of a byte followed by k zero bytes, so that eight
// bytes are folded with eight look-ups and no dependency between them.
using Crc16Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Crc16Tables MakeCrc16Tables() {
    Crc16Tables tables{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
        tables[0][byte] = crc;
    }
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (std::size_t k = 1; k < tables.size(); ++k) {
            const std::uint16_t previous = tables[k - 1][byte];
            tables[k][byte] = static_cast<std::uint16_t>((previous << 8) ^ tables[0][previous >> 8]);
        }
    }
    return tables;
}

inline constexpr Crc16Tables kCrc16Tables = MakeCrc16Tables();

// The CRC-16 below over at most eight bytes, sliced the same way: with many tiny blocks, a
// look-up that waits for the one before costs more than the bytes.
inline std::uint16_t Crc16OfFewBytes(const unsigned char* data, std::size_t length, std::uint16_t crc) {
    const auto& t = kCrc16Tables;
    if (length == 0) return crc;
    if (length == 1) return static_cast<std::uint16_t>((crc << 8) ^ t[0][(crc >> 8) ^ data[0]]);
    std::uint16_t folded = t[length - 1][(crc >> 8) ^ data[0]] ^ t[length - 2][(crc & 0xFF) ^ data[1]];
    for (std::size_t k = 2; k < length; ++k) folded ^= t[length - 1 - k][data[k]];
    return folded;
}

// CRC-16/CCITT-FALSE as below, by table look-ups on any processor.
std::uint16_t Crc16ByTables(const unsigned char* data, std::size_t length, std::uint16_t crc = 0xFFFF);

// Polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR. `crc` carries a
// running value across pieces of one stream. Folds with carry-less multiplication where the
// processor has it.
inline std::uint16_t Crc16CcittFalse(const unsigned char* data, std::size_t length, std::uint16_t crc = 0xFFFF) {
    if (length <= 8) return Crc16OfFewBytes(data, length, crc);
    return length >= kCrc16FoldingMinimum && Crc16FoldingAvailable() ? Crc16ByFolding(data, length, crc)
                                                                     : Crc16ByTables(data, length, crc);
}

// zlib's CRC-32; `crc` carries a running value across pieces of one stream.
std::uint32_t Crc32(const unsigned char* data, std::size_t length, std::uint32_t crc = 0);

}  // namespace vbf
