#pragma once
// The files an input becomes, and writing them.
#include <cstdint>
#include <string>
#include <vector>

#include "DecodedBlocks.h"
#include "Options.h"

// The outputs of `file` (UTF-8 names; "-" is standard output): one, or one per block for
// split.
std::vector<std::string> OutputNames(const Options& options, const std::string& file,
                                     const std::vector<vbf::DecodedBlock>& blocks);

struct WriteResult {
    std::string error;                // empty when every output was written
    std::vector<std::uint64_t> sizes; // bytes of each output
};

// Writes `blocks` in the run's format to `outputs` (OutputNames' for the same file). Nothing
// appears unless everything was written.
WriteResult WriteOutputs(const Options& options, const std::vector<vbf::DecodedBlock>& blocks,
                         const std::vector<std::string>& outputs);
