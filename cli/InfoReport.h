#pragma once
// The --info report of one input: what its header says, its data format, every block it
// could read with its checksums, the file checksum, the overlaps and the image it gives, and
// why it would be refused.
#include <iosfwd>
#include <string>

#include "LoadedInput.h"

// True when the file would convert: nothing refuses it and every checksum there matches.
bool PrintInfo(std::ostream& out, const std::string& file, const LoadedInput& input);
