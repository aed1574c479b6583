#pragma once
// Header values that write bytes or numbers in hexadecimal digits (digests, signatures,
// checksums, lengths), read in every spelling that files use, and written again in the
// spelling a file already has.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbf {

// The bytes that a value's digits write, in any of the spellings files use: bare digits, 0x
// or 0X before them or not, within double quotes or not, or a list in braces of any of these
// read in order; either case. None when the value holds anything else, no digit, or an odd
// number of digits.
std::optional<std::vector<unsigned char>> ReadHexValue(std::string_view value);

// `bytes` as `like` writes its own: where `like` reads as as many bytes, each run of digits
// replaced in place by the new digits in its case, everything around them (quotes, prefixes,
// a list's braces and commas) kept; otherwise one run of digits in the spelling of the first
// run of `like` (its quotes, its prefix, its case). Without `like`, within double quotes in
// upper case.
std::string HexLike(const std::vector<unsigned char>& bytes, const std::optional<std::string>& like);

// `value` as the number `like` writes: hexadecimal after the prefix it has (0x or 0X) with at
// least as many digits and in its case, or decimal where it has no prefix; within double
// quotes where it is. Without a number to follow, 0x and at least `width` upper-case digits.
std::string NumberLike(std::uint32_t value, const std::optional<std::string>& like, int width);

// Upper-case hexadecimal digits of `bytes`, bare.
std::string HexDigits(const unsigned char* bytes, std::size_t length);

}  // namespace vbf
