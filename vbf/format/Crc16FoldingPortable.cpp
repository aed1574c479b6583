// Processors without carry-less multiplication here: the tables do all of it.
#include "vbf/format/Crc16Folding.h"

#include "vbf/format/Checksums.h"

namespace vbf {

bool Crc16FoldingAvailable() { return false; }

std::uint16_t Crc16ByFolding(const unsigned char* data, std::size_t length, std::uint16_t crc) {
    return Crc16ByTables(data, length, crc);
}

}  // namespace vbf
