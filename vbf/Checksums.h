#pragma once
// The checksums of a VBF container: CRC-16/CCITT-FALSE of each block's data in its trailer,
// and CRC-32 (zlib's) of everything after the header in the header's file_checksum.
#include <cstddef>
#include <cstdint>

#include "Crc16Folding.h"

namespace vbf {

// CRC-16/CCITT-FALSE as below, by table look-ups on any processor.
std::uint16_t Crc16ByTables(const unsigned char* data, std::size_t length, std::uint16_t crc = 0xFFFF);

// Polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR. `crc` carries a
// running value across pieces of one stream. Folds with carry-less multiplication where the
// processor has it.
inline std::uint16_t Crc16CcittFalse(const unsigned char* data, std::size_t length, std::uint16_t crc = 0xFFFF) {
    return length >= kCrc16FoldingMinimum && Crc16FoldingAvailable() ? Crc16ByFolding(data, length, crc)
                                                                     : Crc16ByTables(data, length, crc);
}

// zlib's CRC-32; `crc` carries a running value across pieces of one stream.
std::uint32_t Crc32(const unsigned char* data, std::size_t length, std::uint32_t crc = 0);

}  // namespace vbf
