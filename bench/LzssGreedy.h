#pragma once
// The classic greedy LZSS encoder, written plainly from the format's description: at each
// byte the longest copy (2 to 17 bytes) that the ring holds, else a literal. The yardstick
// that the library's encoder is measured against (lzss_tools, the encoder's fuzz target), and
// the maker of the benchmarks' LZSS inputs.
#include <cstddef>
#include <vector>

std::vector<unsigned char> EncodeLzssGreedy(const unsigned char* data, std::size_t length);
