#pragma once
// Encoders of block data, for the tools that write containers: each block on its own, in the
// compression that the header's data_format_identifier names.
#include <cstddef>
#include <vector>

#include "vbf/DataFormat.h"

namespace vbf {

// The stored bytes of a block whose decoded data is `length` bytes at `data`: as they are,
// LZSS, or an LZMA stream in the .lzma form. Throws std::bad_alloc when memory runs out.
std::vector<unsigned char> EncodeBlock(Compression compression, const unsigned char* data, std::size_t length);

}  // namespace vbf
