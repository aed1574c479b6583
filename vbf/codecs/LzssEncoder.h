#pragma once
// The LZSS encoder of compressed blocks (data_format_identifier 0x10), for the tools that write
// containers. Every copy costs the same 15 bits whatever its length and distance, and a literal
// 9, so the choice that matters is where copies start and how long they are: the encoder
// finds, at every byte, the longest copy that the ring can give (its zero-filled start too),
// and chooses tokens by cost to the end of the data rather than taking the longest copy at
// each step. It does so piece by piece, each piece ending where the classic greedy encoder
// (the longest copy, else a literal) ends a token, so that its parse of a piece is among the
// choices weighed: the output is never larger than the greedy encoder's. Working memory stays
// the same whatever the block's size; the data ends with the last token, its byte padded with
// zero bits.
#include <cstddef>
#include <vector>

namespace vbf {

// Tokens are chosen over pieces of at least this many bytes of data (the last may be shorter).
inline constexpr std::size_t kLzssParsePiece = std::size_t{4} << 10;

// The stored bytes of a block whose data is `length` bytes at `data`.
std::vector<unsigned char> EncodeLzss(const unsigned char* data, std::size_t length);

}  // namespace vbf
