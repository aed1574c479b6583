#pragma once
// One input as every output and the report start from it: read whole, checked as a
// container, its data format read, its blocks decoded and their checksums computed.
#include <optional>
#include <string>
#include <vector>

#include "vbf/Container.h"
#include "vbf/ContainerStream.h"
#include "vbf/DataFormat.h"
#include "vbf/DecodedBlocks.h"
#include "vbf/WholeInput.h"
#include "vbf/Verification.h"

struct LoadedInput {
    vbf::WholeInput file;
    vbf::BlockScan scan;
    vbf::DataFormat format;
    vbf::DecodedBlocks decoded;
    std::vector<vbf::TrailerCheck> trailers;
    std::optional<vbf::FileChecksumCheck> fileChecksum;
    std::optional<vbf::CutBlock> cutBlock;  // as StreamedContainer's
    std::size_t trailingBytes = 0;          // as StreamedContainer's
    // Why the file cannot be converted, whatever the checksums say; none when it can.
    std::optional<std::string> refusal;

    const unsigned char* Bytes() const { return file.data.get(); }
    std::string_view Header() const {
        return {reinterpret_cast<const char*>(file.data.get()), static_cast<std::size_t>(scan.headerEnd)};
    }
};

// Reads the file `file` and takes it as far as it goes.
LoadedInput LoadInput(const std::string& file);
// The same for `stream`, read to its end: standard input, a pipe.
LoadedInput LoadStream(std::FILE* stream);

// Why a file read in one pass cannot be converted, in LoadInput's words; none when it can.
std::optional<std::string> StreamRefusal(const vbf::StreamedContainer& stream);
// "cannot open: <the system's reason>"
std::string OpenRefusal(const std::error_code& error);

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
inline std::vector<std::string> ChecksumMismatches(const LoadedInput& input) {
    return ChecksumMismatches(input.trailers, input.fileChecksum);
}

// "0x" and `digits` upper-case hexadecimal digits.
std::string Hex(std::uint64_t value, int digits);
