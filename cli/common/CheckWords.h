#pragma once
// What the checks of a file read find wrong, worded: why it cannot be read, its checksums and
// its verification table that do not hold, the statements that a first one overrules. vbf2bin
// says them of the files it converts or reports on, vbfpack of a VBF given with --from.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vbf/format/ContainerReader.h"
#include "vbf/format/Verification.h"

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

// Checksum findings.
// Each checksum that differs from the data, worded for the user ("block 2 at 0x00001000:
// trailer 0xBEEF, computed 0x1234"); and each that cannot be checked.
std::vector<std::string> ChecksumMismatches(const std::vector<vbf::TrailerCheck>& trailers,
                                            const std::optional<vbf::FileChecksumCheck>& fileChecksum);
std::vector<std::string> UncheckedTrailers(const std::vector<vbf::TrailerCheck>& trailers);
// Why the file's checksum cannot be checked: "file_checksum 0xZZ is not a 32-bit number; ...";
// none when it can, or when the header has no file_checksum.
std::optional<std::string> UncheckableFileChecksum(const vbf::FileChecksumCheck& fileChecksum);
// "checksum mismatch: <one of ChecksumMismatches>"
std::string ChecksumMismatch(const std::string& mismatch);

// Why a verification table cannot be read ("verification_block_start 0x1 names no block"),
// when check.problem says it cannot.
std::string TableProblemText(const vbf::VerificationCheck& check);
// What the check of a verification table found wrong: each refuses the file (a warning
// under vbf2bin's --no-verify).
std::vector<std::string> VerificationFindings(const vbf::VerificationCheck& check);

// Each later statement of a field that decides how the file is read or checked, which the
// first statement overrules: "another file_checksum statement (0x1) is ignored; the first
// (0x2) counts".
std::vector<std::string> RepeatedStatements(const vbf::HeaderStatements& header);
