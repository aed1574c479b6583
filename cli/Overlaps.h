#pragma once
// Blocks that lie over each other, for the user: the later one wins, and they should know.
#include <string>
#include <vector>

#include "DecodedBlocks.h"

// "block 3 (0x00001000-0x0000100F) overlaps block 1 (0x00000F00-0x00001003)", the later block
// first, once for each block that overlaps another; addresses as the format places them
// (real, or modulo 16 MiB for the image). Many are cut short with a count of the rest.
std::vector<std::string> DescribeOverlaps(const std::vector<vbf::DecodedBlock>& blocks, bool realAddresses);
