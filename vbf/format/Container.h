#pragma once
// The layout of a VBF container: a text header, then data blocks, each an address and a
// length (32-bit big-endian), the data and a two-byte trailer. ContainerReader reads it.
#include <cstddef>
#include <cstdint>

#include "vbf/Status.h"

namespace vbf {

// Big-endian 32-bit number from the four bytes at `bytes`.
inline std::uint32_t ReadBE32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// How many of the first `count` positions of `a` and `b` differ, modulo 256.
unsigned char CountMismatches(const unsigned char* a, const unsigned char* b, std::uint32_t count);

// The line feed and "}" that end a header's last line.
inline constexpr unsigned char kHeaderTerminator[2] = {0x0A, 0x7D};

// Whether "vbf" stands in the header before its first NUL byte.
bool HeaderHasSignature(const unsigned char* input, std::uint64_t headerEnd);

// Only the low 24 bits of a block's address place it in the flat image.
inline constexpr std::uint32_t kImageAddressMask = 0x00FFFFFF;
// Where the flat image places data stored for `address`: the address modulo 16 MiB.
inline constexpr std::uint64_t ImageOffset(std::uint64_t address) { return address & kImageAddressMask; }
// Every block starts within the image's first 16 MiB, and none holds more bytes than the
// file: an image as long as the file and this much more holds every block of it.
inline constexpr std::uint32_t kImageHeadroom = std::uint32_t{1} << 24;
// Address and length fields before a block's data, and the trailer after it.
inline constexpr std::uint64_t kBlockFieldsSize = 8;
inline constexpr std::uint64_t kTrailerSize = 2;

}  // namespace vbf
