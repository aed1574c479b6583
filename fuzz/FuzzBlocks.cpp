#include "fuzz/FuzzBlocks.h"

#include <algorithm>
#include <iterator>

namespace {

// Offsets reach 0x8000 either side of the boundaries.
constexpr std::uint64_t kBases[] = {0x0, 0x8000, 0x18000, 0xFF8000, 0x7FFF8000, 0xFFFF8000};

}  // namespace

std::vector<vbf::DataBlock> FuzzBlocks(const unsigned char* input, std::size_t size) {
    std::vector<vbf::DataBlock> blocks;
    const unsigned char* const end = input + size;
    for (const unsigned char* p = input; end - p >= 4;) {
        // Addresses are 32-bit: past the last base they wrap around to the first.
        const std::uint64_t address =
            (kBases[p[0] % std::size(kBases)] + (std::uint64_t{p[1]} << 8 | p[2])) & 0xFFFFFFFF;
        const std::size_t length = std::min<std::size_t>(p[3], end - p - 4);
        blocks.push_back({address, p + 4, length, end});
        p += 4 + length;
    }
    return blocks;
}
