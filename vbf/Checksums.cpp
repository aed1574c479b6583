#include "Checksums.h"

#if defined(TESSARIN_HAVE_ISAL)
#include <isa-l/crc.h>
#else
#include <zlib.h>
#endif

#include <array>
#include <climits>


namespace vbf {

namespace {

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

constexpr Crc16Tables kCrc16 = MakeCrc16Tables();

}  // namespace

std::uint16_t Crc16ByTables(const unsigned char* data, std::size_t length, std::uint16_t crc) {
    const auto& t = kCrc16;
    for (; length >= 8; data += 8, length -= 8) {
        crc = static_cast<std::uint16_t>(t[7][(crc >> 8) ^ data[0]] ^ t[6][(crc & 0xFF) ^ data[1]] ^ t[5][data[2]] ^
                                         t[4][data[3]] ^ t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^
                                         t[0][data[7]]);
    }
    if (length == 1) {
        return static_cast<std::uint16_t>((crc << 8) ^ t[0][(crc >> 8) ^ data[0]]);
    }
    if (length >= 2) {
        // The same slicing over the last two to seven bytes: with many tiny blocks, a
        // look-up that waits for the one before costs more than the bytes.
        std::uint16_t folded = t[length - 1][(crc >> 8) ^ data[0]] ^ t[length - 2][(crc & 0xFF) ^ data[1]];
        for (std::size_t k = 2; k < length; ++k) folded ^= t[length - 1 - k][data[k]];
        crc = folded;
    }
    return crc;
}

std::uint32_t Crc32(const unsigned char* data, std::size_t length, std::uint32_t crc) {
#if defined(TESSARIN_HAVE_ISAL)
    return crc32_gzip_refl(crc, data, length);
#else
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
#endif
}

}  // namespace vbf
