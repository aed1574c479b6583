#pragma once
// The --info report of one input, printed as the input is read: what its header says, its
// data format, every block it could read with its checksums, the file checksum, the overlaps
// and the image it gives, and why it would be refused.
#include <iosfwd>
#include <string>

#include <vector>

#include "cli/Signatures.h"
#include "vbf/format/ContainerReader.h"

struct InfoOutcome {
    bool printed = false;   // a report was printed: the file could be read
    bool converts = false;  // nothing refuses the file and every checksum matches
};

// Reads `file` ("-": standard input) and prints its report on `out`, `separator` first; says
// on stderr instead why nothing of it could be read. The file is read as `reading` says, and
// its signatures checked with `keys`.
InfoOutcome ReportInfo(std::ostream& out, const std::string& file, const std::string& separator,
                       const vbf::ReadOptions& reading, const std::vector<NamedKey>& keys);
