#pragma once
// The memory that blocks make when written in file order: where blocks overlap, the later
// one wins, as in the flat image. Data set aside is written in address order from here, as
// the parts of the blocks that win there; and the overlaps that vbf2bin warns of, and that
// its report lists, are found here.
//
// Addresses are those of the blocks, 32-bit, but a block's data may run past 0xFFFFFFFF and
// is kept there: the address space here is 64-bit. A real-address binary holds such data;
// the formats that write 32-bit addresses refuse it (Status::AddressTooHigh).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vbf/writers/BlockWriter.h"

namespace vbf {

// A block whose data covers data of an earlier one that was still visible there. Blocks
// are numbered from 1 in the order given.
struct Overlap {
    std::size_t block;
    std::size_t earlier;
};

// The overlaps among `blocks`, in file order: each pair once, sorted by block, then by the
// earlier block. Empty blocks hold nothing and overlap nothing. A block is reported against
// an earlier one only where it replaced that block's data: not where a block between the two
// had covered it already. So each block adds at most three pairs, however many blocks lie on
// top of one another. The blocks' data is not read and may be null.
std::vector<Overlap> FindOverlaps(const std::vector<DataBlock>& blocks);

// The blocks at their offsets in the flat image: each address taken modulo 16 MiB.
std::vector<DataBlock> BlocksAtImageOffsets(std::vector<DataBlock> blocks);

// A piece of the memory as the part of a block that it is: `length` bytes at `address`, from
// `offset` in the data of `block` (from 0, in the order given).
struct BlockPart {
    std::uint64_t address;
    std::uint64_t length;
    std::size_t block;
    std::uint64_t offset;
};
// The memory that `blocks` make, in file order, as the parts of the blocks that win there:
// sorted by address, none empty, none overlapping another, and the parts that follow one
// another in the same block as one. For data held elsewhere: the blocks' data is not read and
// may be null.
std::vector<BlockPart> PartsOfBlocks(const std::vector<DataBlock>& blocks);

}  // namespace vbf
