#pragma once
// The checksums of a VBF container: CRC-16/CCITT-FALSE of each block's data in its trailer,
// and CRC-32 (zlib's) of everything after the header in the header's file_checksum.
#include <cstddef>
#include <cstdint>

namespace vbf {

// Polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR. `crc` carries a
// running value across pieces of one stream. Folds with carry-less multiplication where the
// processor has it.
std::uint16_t Crc16CcittFalse(const unsigned char* data, std::size_t length, std::uint16_t crc = 0xFFFF);
// The same, by table look-ups on any processor.
std::uint16_t Crc16ByTables(const unsigned char* data, std::size_t length, std::uint16_t crc = 0xFFFF);

// zlib's CRC-32; `crc` carries a running value across pieces of one stream.
std::uint32_t Crc32(const unsigned char* data, std::size_t length, std::uint32_t crc = 0);

}  // namespace vbf
