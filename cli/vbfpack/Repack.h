#pragma once
// vbfpack's first way: a container packed again from a folder that `vbf2bin -f unpack` wrote,
// and perhaps edited since. The other, from a header and data files, is PackFromFiles.h's.
#include "cli/common/Reporter.h"
#include "cli/vbfpack/PackOptions.h"
#include "vbf/format/Signature.h"

// Reports through `reporter` why nothing was written, and warnings; prints the output made.
// `key`, if any, signs the file anew where its signed data changed.
bool Repack(const Reporter& reporter, const PackOptions& options, const vbf::PrivateKey* key);
