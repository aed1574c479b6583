// CRC-32 by zlib, where Intel's storage library is missing.
#include <zlib.h>

#include <climits>

#include "vbf/format/Checksums.h"

namespace vbf {

std::uint32_t Crc32(const unsigned char* data, std::size_t length, std::uint32_t crc) {
    // zlib takes lengths as unsigned int: feed it in pieces that fit.
    constexpr std::size_t kPiece = UINT_MAX / 2 + 1;
    uLong value = crc;
    for (; length > 0;) {
        const std::size_t piece = length < kPiece ? length : kPiece;
        value = crc32(value, data, static_cast<uInt>(piece));
        data += piece;
        length -= piece;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace vbf
