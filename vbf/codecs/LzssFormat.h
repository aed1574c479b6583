#pragma once
// The LZSS of compressed VBF blocks, as its decoder reads it and its encoder writes it. A token
// is a flag bit, then either a literal byte (flag 1) or a 10-bit ring position and a 4-bit
// count (flag 0): the count plus kShortestCopy bytes, copied from the ring. Position 0 ends
// the data.

namespace vbf::lzss {

inline constexpr unsigned kLiteralBits = 1 + 8;
inline constexpr unsigned kCopyBits = 1 + 10 + 4;
inline constexpr unsigned kRingSize = 1024;
inline constexpr unsigned kShortestCopy = 2;
inline constexpr unsigned kLongestCopy = kShortestCopy + 15;

}  // namespace vbf::lzss
