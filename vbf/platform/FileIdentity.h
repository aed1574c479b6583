#pragma once
// Telling files apart by what they are, not by how they are spelt: through `..`, a symbolic
// link or a hard link, and whatever case a case-blind file system is given.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

namespace vbf {

// The device and the file's number on it.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;

// None when `path` names no file (links are followed).
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);
// The identity of the file that an open stream reads or writes (standard input, say).
std::optional<FileIdentity> IdentityOf(std::FILE* file);

// Whether `a` and `b` name one and the same existing file.
inline bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto first = IdentityOf(a);
    return first && first == IdentityOf(b);
}

}  // namespace vbf
