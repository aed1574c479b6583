#pragma once
// How vbf2bin speaks of a file: "vbf2bin: FILE: what" on stderr, in English, one line each.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "vbf/format/ContainerReader.h"

void Complain(const std::string& file, const std::string& what);

// `text` (UTF-8) with its control characters written as C escapes (\n, \t, \r, \x1B; \u009B
// for those beyond ASCII) and bytes that are not UTF-8 as \xFF, so that a file name cannot
// break a message's line or steer the terminal; any other text, UTF-8 included, unchanged.
std::string EscapeControls(std::string_view text);

// Why a file read cannot be converted; none when it can.
std::optional<std::string> ReadingRefusal(const vbf::ContainerRead& reading);
// "cannot open: <the system's reason>"
std::string OpenRefusal(const std::error_code& error);
// "cannot read: <the system's reason>"
std::string ReadRefusal(const std::error_code& error);

// Each checksum that differs from the data, worded for the user ("block 2 at 0x00001000:
// trailer 0xBEEF, computed 0x1234"); and each that cannot be checked.
std::vector<std::string> ChecksumMismatches(const std::vector<vbf::TrailerCheck>& trailers,
                                            const std::optional<vbf::FileChecksumCheck>& fileChecksum);
std::vector<std::string> UncheckedTrailers(const std::vector<vbf::TrailerCheck>& trailers);
// Why the file's checksum cannot be checked: "file_checksum 0xZZ is not a 32-bit number; ...";
// none when it can, or when the header has no file_checksum.
std::optional<std::string> UncheckableFileChecksum(const vbf::FileChecksumCheck& fileChecksum);
// Each later statement of a field that decides how the file is read or checked, which the
// first statement overrules: "another file_checksum statement (0x1) is ignored; the first
// (0x2) counts".
std::vector<std::string> RepeatedStatements(std::string_view header);
// "the file ends with 3 bytes after the last block, too few to be a block; they are ignored"
std::string TrailingBytes(std::size_t count);

// "0x" and `digits` upper-case hexadecimal digits.
std::string Hex(std::uint64_t value, int digits);
