#pragma once
// Blocks made from a fuzz input, at addresses near the places where the output formats
// change: 64 KiB boundaries, 0xFFFF, 0xFFFFFF and the end of the 32-bit space. Each block is
// a base (one byte, picking from a table), a 16-bit offset from it, a length byte and that
// many bytes of data (fewer when the input ends).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vbf/writers/BlockWriter.h"

std::vector<vbf::DataBlock> FuzzBlocks(const unsigned char* input, std::size_t size);
