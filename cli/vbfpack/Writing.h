#pragma once
// The container that both ways of packing make: the header with the --set statements in it,
// packed with its blocks, and written whole or not at all. Messages are said as of `who`, the
// folder or the header's file, the header's refusals as of `headerName` within it (empty:
// `who` is the header's file).
#include <optional>
#include <string>
#include <vector>

#include "cli/common/Reporter.h"
#include "cli/vbfpack/PackOptions.h"
#include "vbf/format/ContainerPacker.h"
#include "vbf/format/Signature.h"

// `header` with the --set statements in it; none where it does not close (said).
std::optional<std::string> WithSets(const Reporter& reporter, const PackOptions& options, const std::string& who,
                                    const std::string& headerName, std::string header);
// Packs `header` and `blocks`, in file order, into `output`, put in place only whole; reports
// why it is not, and the signatures dropped, and prints the output made. `key`, if any, signs
// the file anew where its signed data changed.
bool PackAndWrite(const Reporter& reporter, const PackOptions& options, const vbf::PrivateKey* key,
                  const std::string& who, const std::string& headerName, std::string header,
                  std::vector<vbf::BlockToPack> blocks, const std::string& output);
