#pragma once
// The --info report of one VBF container: what its header says, whether each block's
// trailer and the file checksum match the data, and what image it would give.
#include <cstdint>
#include <iosfwd>

#include "Container.h"

// Prints the report of `input`, a container that ScanContainer has just accepted as `scan`.
// True when every trailer is there and matches and a file_checksum, if the header has one,
// matches.
bool PrintInfo(std::ostream& out, const unsigned char* input, std::uint64_t inputLength, const vbf::BlockScan& scan);
