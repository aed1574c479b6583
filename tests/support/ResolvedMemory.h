#pragma once
// The memory that blocks in memory make when written in file order, held whole: the parts of
// the blocks that win (vbf's PartsOfBlocks) pointing into the blocks' own data, and the
// overlaps (FindOverlaps). The tests and the fuzz targets feed the writers from it, and
// compare what the reader's handlers write with it.
#include <cstdint>
#include <vector>

#include "vbf/writers/BlockWriter.h"
#include "vbf/writers/MemoryMap.h"

struct ResolvedMemory {
    // Sorted by address, none empty, none overlapping another; each points into the data of
    // the block that wins there, and keeps that block's buffer end.
    std::vector<vbf::DataBlock> segments;
    // Each pair once, sorted by block, then by the earlier block.
    std::vector<vbf::Overlap> overlaps;

    // The lowest and the highest address held, plus one; 0 and 0 when no data is held.
    std::uint64_t Start() const { return segments.empty() ? 0 : segments.front().address; }
    std::uint64_t End() const {
        return segments.empty() ? 0 : segments.back().address + segments.back().length;
    }
};

// `blocks` in file order, their data in memory.
inline ResolvedMemory ResolveMemory(const std::vector<vbf::DataBlock>& blocks) {
    ResolvedMemory memory;
    for (const vbf::BlockPart& part : vbf::PartsOfBlocks(blocks)) {
        const vbf::DataBlock& block = blocks[part.block];
        memory.segments.push_back({part.address, block.data + part.offset, part.length, block.bufferEnd});
    }
    memory.overlaps = vbf::FindOverlaps(blocks);
    return memory;
}
