/*
 * CRC-16/CCITT-FALSE by slicing by eight: each round folds eight bytes with independent table
 * look-ups, and Crc16OfFewBytes finishes the remaining one to eight.
 */
#include "vbf/format/Checksums.h"

namespace vbf {

std::uint16_t Crc16ByTables(const unsigned char* data, std::size_t length, std::uint16_t crc) {
    const auto& t = kCrc16Tables;
    // Strictly more than eight, so a final run of exactly eight bytes goes to Crc16OfFewBytes.
    for (; length > 8; data += 8, length -= 8) {
        crc = static_cast<std::uint16_t>(t[7][(crc >> 8) ^ data[0]] ^ t[6][(crc & 0xFF) ^ data[1]] ^ t[5][data[2]] ^
                                         t[4][data[3]] ^ t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^
                                         t[0][data[7]]);
    }
    return Crc16OfFewBytes(data, length, crc);
}

}  // namespace vbf
