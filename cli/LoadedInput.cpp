#include "LoadedInput.h"

#include <sstream>
#include <iomanip>

#include "Paths.h"

namespace {

// As large as the window program takes; the image may be 16 MiB larger.
constexpr std::uint64_t kInputSizeLimit = std::uint64_t{1} << 28;
constexpr std::uint64_t kImageHeadroom = std::uint64_t{1} << 24;

std::string Reason(const std::error_code& error) { return error.message(); }

std::string BlockName(std::size_t index) { return "block " + std::to_string(index + 1); }

std::string FileRefusal(const vbf::InputFile& file) {
    switch (file.status) {
    case vbf::Status::OpenFailed: return "cannot open: " + Reason(file.error);
    case vbf::Status::ReadFailed: return "cannot read: " + Reason(file.error);
    case vbf::Status::EmptyFile: return "the file is empty";
    default: return "the file is too large: 256 MiB or more";
    }
}

std::string ScanRefusal(const vbf::BlockScan& scan) {
    switch (scan.status) {
    case vbf::Status::HeaderNotFound: return "not a VBF file: no line starting with \"}\" ends a header";
    case vbf::Status::NotVbf: return "not a VBF file: the header does not hold \"vbf\"";
    case vbf::Status::NoDataBlocks: return "no data block follows the header";
    case vbf::Status::BlockPastEnd: return BlockName(scan.count) + ": its data runs past the end of the file";
    default: return BlockName(scan.count) + ": it lies outside the image";
    }
}

std::string FormatRefusal(const vbf::DataFormat& format) {
    if (format.status == vbf::Status::EncryptedData) {
        return "encrypted data (data_format_identifier " + Hex(format.identifier, 2) + ") is not supported";
    }
    return "data_format_identifier " + format.written + " names no compression known here";
}

std::string DecodeRefusal(const vbf::DecodedBlocks& decoded) {
    if (decoded.status == vbf::Status::DecodedTooLarge) {
        return BlockName(decoded.failedBlock) + ": the decoded data passes 4 GiB";
    }
    return BlockName(decoded.failedBlock) + ": its compressed data cannot be decoded";
}

}  // namespace

std::string Hex(std::uint64_t value, int digits) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}

LoadedInput LoadInput(const std::string& file) {
    LoadedInput input;
    input.file = file == "-" ? vbf::ReadStandardInput(kInputSizeLimit)
                             : vbf::ReadInputFile(std::filesystem::u8path(file), kInputSizeLimit);
    if (input.file.status != vbf::Status::Ok) {
        input.refusal = FileRefusal(input.file);
        return input;
    }
    input.scan = vbf::ScanContainer(input.Bytes(), input.file.length, input.file.length + kImageHeadroom);
    if (input.scan.status != vbf::Status::Ok) {
        input.refusal = ScanRefusal(input.scan);
        if (input.scan.status != vbf::Status::BlockPastEnd && input.scan.status != vbf::Status::BlockOutsideImage) {
            return input;
        }
    }
    input.format = vbf::ReadDataFormat(input.Header());
    if (input.format.status != vbf::Status::Ok) {
        input.refusal = input.refusal.value_or(FormatRefusal(input.format));
        return input;
    }
    input.decoded = vbf::DecodeBlocks(input.Bytes(), input.file.length, input.scan, input.format.compression);
    if (input.decoded.status != vbf::Status::Ok && !input.refusal) {
        input.refusal = DecodeRefusal(input.decoded);
    }
    input.trailers = vbf::CheckTrailers(input.decoded.blocks);
    if (!input.refusal) {
        input.fileChecksum = vbf::CheckFileChecksum(input.Bytes(), input.file.length, input.scan.headerEnd);
    }
    return input;
}

std::vector<std::string> ChecksumMismatches(const LoadedInput& input) {
    std::vector<std::string> mismatches;
    for (const vbf::TrailerCheck& trailer : input.trailers) {
        if (trailer.Fails()) {
            mismatches.push_back(BlockName(trailer.block) + " at " + Hex(trailer.address, 8) + ": trailer " +
                                 Hex(trailer.stored, 4) + ", computed " + Hex(trailer.computed, 4));
        }
    }
    if (input.fileChecksum && input.fileChecksum->Fails()) {
        mismatches.push_back("file_checksum " + *input.fileChecksum->written + ", computed " +
                             Hex(input.fileChecksum->computed, 8));
    }
    return mismatches;
}

std::vector<std::string> UncheckedTrailers(const LoadedInput& input) {
    std::vector<std::string> unchecked;
    for (const vbf::TrailerCheck& trailer : input.trailers) {
        if (!trailer.Whole()) {
            unchecked.push_back(BlockName(trailer.block) + " at " + Hex(trailer.address, 8) + ": the file ends " +
                                (trailer.trailerLength == 0 ? "before" : "inside") + " its trailer; not checked");
        }
    }
    return unchecked;
}
