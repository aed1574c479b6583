/*
 * Computes a container's checksums: a 16-bit CRC eight bytes per step by table look-ups, and a
 * 32-bit CRC through ISA-L or, without it, zlib.
 */
#include "Checksums.h"

#if defined(TESSARIN_HAVE_ISAL)
#include <isa-l/crc.h>
#else
#include <zlib.h>
#endif

#include <climits>


namespace vbf {


std::uint16_t Crc16ByTables(const unsigned char* data, std::size_t length, std::uint16_t crc) {
    const auto& t = kCrc16Tables;
    // The loop stops with one to eight bytes left for Crc16OfFewBytes, or none for empty input: 16
    // bytes take one step, then eight.
    for (; length > 8; data += 8, length -= 8) {
        crc = static_cast<std::uint16_t>(t[7][(crc >> 8) ^ data[0]] ^ t[6][(crc & 0xFF) ^ data[1]] ^ t[5][data[2]] ^
                                         t[4][data[3]] ^ t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^
                                         t[0][data[7]]);
    }
    return Crc16OfFewBytes(data, length, crc);
}

std::uint32_t Crc32(const unsigned char* data, std::size_t length, std::uint32_t crc) {
#if defined(TESSARIN_HAVE_ISAL)
    return crc32_gzip_refl(crc, data, length);
#else
    // zlib takes lengths as unsigned int: feed it in pieces that fit.
    constexpr std::size_t kPiece = UINT_MAX / 2 + 1;
    uLong value = crc;
    for (; length > 0;) {
        // With a 32-bit unsigned int a piece is 2 GiB, so 5 GiB goes as 2, 2 and 1.
        const std::size_t piece = length < kPiece ? length : kPiece;
        value = crc32(value, data, static_cast<uInt>(piece));
        data += piece;
        length -= piece;
    }
    return static_cast<std::uint32_t>(value);
#endif
}

}  // namespace vbf
