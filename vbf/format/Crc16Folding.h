#pragma once
// CRC-16/CCITT-FALSE by carry-less multiplication: the data is folded 64 bytes at a time
// (256 with 512-bit registers) into 128-bit remainders, and the last of them, with the bytes
// that do not fill a fold, goes through the tables.
#include <cstddef>
#include <cstdint>

namespace vbf {

// Shorter data goes faster through the tables.
inline constexpr std::size_t kCrc16FoldingMinimum = 128;

// Whether this processor can fold (x86 with PCLMULQDQ and SSSE3).
bool Crc16FoldingAvailable();
// Only when available, and for at least kCrc16FoldingMinimum bytes.
std::uint16_t Crc16ByFolding(const unsigned char* data, std::size_t length, std::uint16_t crc);

}  // namespace vbf
