// CRC-32 by Intel's storage library, which folds with vector carry-less multiplication.
#include <isa-l/crc.h>

#include "vbf/format/Checksums.h"

namespace vbf {

std::uint32_t Crc32(const unsigned char* data, std::size_t length, std::uint32_t crc) {
    return crc32_gzip_refl(crc, data, length);
}

}  // namespace vbf
