#pragma once
// The files that both ways of packing read whole: the header's, the blocks' and the data
// files, each within what a container can hold. Messages are said as of `who`, the folder or
// the file given.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/common/Reporter.h"

// Why a file of `size` bytes, or of at least that many, is refused; none where it is not.
using SizeRule = std::function<std::optional<std::string>(std::uint64_t size)>;
// The bytes of `path`; none when it cannot be read, or `refusal` refuses its size (said). A
// regular file is refused by its size before it is read, anything else as it passes it.
std::optional<std::vector<unsigned char>> ReadWholeFile(const Reporter& reporter, const std::string& who,
                                                        const std::filesystem::path& path,
                                                        const SizeRule& refusal = {});
// A header's text, `path`, at most as long as vbf2bin reads a header, without the byte order
// mark that an editor may put before it; none when it is not that (said, the file named as
// `what`).
std::optional<std::string> ReadHeaderFile(const Reporter& reporter, const std::string& who,
                                          const std::filesystem::path& path, const std::string& what);
// The data of a block at `address`, `path`: within 32-bit addresses and shorter than 4 GiB,
// refused by its size before it is read; none when it is not that (said, the file named as
// `what`).
std::optional<std::vector<unsigned char>> ReadBlockFile(const Reporter& reporter, const std::string& who,
                                                        const std::filesystem::path& path, const std::string& what,
                                                        std::uint32_t address);
