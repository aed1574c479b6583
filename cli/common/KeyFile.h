#pragma once
// The key files of vbf2bin's --public-key and vbfpack's --private-key, read as text.
#include <cstddef>
#include <optional>
#include <string>

#include "cli/common/Reporter.h"

// The most a key file is read of: a key is a few KiB, and a file that runs on (/dev/zero) is
// refused past this.
inline constexpr std::size_t kKeyFileLimit = std::size_t{1} << 20;

// The text of a key file (UTF-8 name), a pipe as well; none when it cannot be read or runs
// past kKeyFileLimit (said through `reporter`).
std::optional<std::string> ReadKeyFile(const Reporter& reporter, const std::string& file);
