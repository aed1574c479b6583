#pragma once
// The --info report of one input, found as the input is read: what its header says, its
// data format, every block it could read with its checksums, the file checksum, the overlaps
// and the image it gives, its verification table and signatures, and why it would be refused.
#include <string>
#include <vector>

#include "cli/common/Reporter.h"
#include "cli/vbf2bin/InfoWriters.h"
#include "cli/vbf2bin/Signatures.h"
#include "vbf/check/Signatures.h"
#include "vbf/format/ContainerReader.h"

struct InfoOutcome {
    bool reported = false;  // a report was written: the file could be read
    bool converts = false;  // nothing refuses the file and every check holds
};

// Reads `file` ("-": standard input) and hands what it finds to `writer`; says through
// `reporter` too why nothing of it could be read. The file is read as `options` say, and its
// signatures checked with `keys`.
InfoOutcome ReportInfo(const Reporter& reporter, InfoWriter& writer, const std::string& file,
                       const vbf::ReadOptions& options, const std::vector<vbf::NamedKey>& keys);
