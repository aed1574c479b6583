#pragma once
// The keys of --public-key, read from their files.
#include <optional>
#include <string>
#include <vector>

#include "cli/common/Reporter.h"
#include "vbf/check/Signatures.h"

// Every key in `files`, read; none when one cannot be read or holds no key (said through
// `reporter`).
std::optional<std::vector<vbf::NamedKey>> LoadKeys(const Reporter& reporter, const std::vector<std::string>& files);
