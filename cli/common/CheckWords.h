#pragma once
// What reading and checking a file find wrong, worded: why it cannot be read, and each finding
// of its checks. vbf2bin says them of the files it converts or reports on, vbfpack of a VBF
// given with --from.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vbf/check/Findings.h"
#include "vbf/format/ContainerReader.h"

// "block 2 at 0x00001000": `index` counts from 0, the user counts blocks from 1.
std::string BlockAt(std::size_t index, std::uint64_t address);

// Why a file is refused.
inline constexpr char kEmptyFile[] = "the file is empty";
inline constexpr char kNoDataBlocks[] = "no data block follows the header";
// Said as "not a VBF file: <why>".
inline constexpr char kNoHeader[] = "no header in braces (header { ... }) is found";
inline constexpr char kHeaderUnclosed[] = "the header's braces never close";
inline constexpr char kNoVbfInHeader[] = "the header does not hold \"vbf\"";
// Said of a block as "block 2: <what>".
inline constexpr char kDataPastEnd[] = "its data runs past the end of the file";
inline constexpr char kOutsideImage[] = "it lies outside the image";
inline constexpr char kDecodedTooLarge[] = "the decoded data passes 4 GiB";
inline constexpr char kUndecodable[] = "its compressed data cannot be decoded";
// Why a file read cannot be converted; none when it can.
std::optional<std::string> ReadingRefusal(const vbf::ContainerRead& reading);

// What a check found, worded: "checksum mismatch: block 2 at 0x00001000: trailer 0xBEEF,
// computed 0x1234", "verification table: block 3 at 0x00002000 is not listed". Whether it
// refuses the file, and how that is said, is each program's.
std::string Describe(const vbf::Finding& finding);
