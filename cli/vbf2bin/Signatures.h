#pragma once
// The keys of --public-key, and the signatures of a file checked against them.
#include <optional>
#include <string>
#include <vector>

#include "cli/common/Reporter.h"
#include "cli/vbf2bin/SignatureVerdict.h"
#include "vbf/format/ContainerReader.h"

// Every key in `files`, read; none when one cannot be read or holds no key (said through
// `reporter`).
std::optional<std::vector<NamedKey>> LoadKeys(const Reporter& reporter, const std::vector<std::string>& files);

// Every signature statement of a file's header, checked against `keys` over what its
// verification table signs (none verifies where the file has no table that could be read).
std::vector<SignatureVerdict> CheckSignatures(const vbf::ContainerRead& stream, const std::vector<NamedKey>& keys);
// Whether a key given verifies one of them.
bool AnyVerifies(const std::vector<SignatureVerdict>& verdicts);
