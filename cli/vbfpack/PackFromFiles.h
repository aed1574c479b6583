#pragma once
// vbfpack's other way: a container packed from a header and data files. Each --block file is
// a block at its address; the data of each --from file (Intel HEX, S-records, or a VBF whose
// every check holds) makes a block of each run of it, runs that touch or lie closer than
// --join-gap joined, the gap filled (runs of different files stay apart). Blocks go in address
// order, and where the header names a verification table, its block goes last, made from the
// others.
#include "cli/common/Reporter.h"
#include "cli/vbfpack/PackOptions.h"
#include "vbf/format/Signature.h"

// Reports through `reporter` why nothing was written, and warnings; prints the output made.
// `options.header` and `options.output` are given.
bool PackFromFiles(const Reporter& reporter, const PackOptions& options, const vbf::PrivateKey* key);
