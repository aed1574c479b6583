#pragma once
// The key files of --public-key and --private-key, and the signatures of a file checked
// against the public keys.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/common/Reporter.h"
#include "cli/vbf2bin/SignatureVerdict.h"
#include "vbf/format/ContainerReader.h"

// The most a key file is read of: a key is a few KiB, and a file that runs on (/dev/zero) is
// refused past this.
inline constexpr std::size_t kKeyFileLimit = std::size_t{1} << 20;

// The text of a key file (UTF-8 name), a pipe as well; none when it cannot be read or runs
// past kKeyFileLimit (said through `reporter`).
std::optional<std::string> ReadKeyFile(const Reporter& reporter, const std::string& file);

// Every key in `files`, read; none when one cannot be read or holds no key (said through
// `reporter`).
std::optional<std::vector<NamedKey>> LoadKeys(const Reporter& reporter, const std::vector<std::string>& files);

// Every signature statement of a file's header, checked against `keys` over what its
// verification table signs (none verifies where the file has no table that could be read).
std::vector<SignatureVerdict> CheckSignatures(const vbf::ContainerRead& stream, const std::vector<NamedKey>& keys);
// Whether a key given verifies one of them.
bool AnyVerifies(const std::vector<SignatureVerdict>& verdicts);
