/*
 * Takes an input read whole through the checks in order: file status, container scan, header
 * length, the tail after the blocks, data format, decoding, trailers and file checksum. It stops
 * at refusals that leave nothing further to check. It also words every refusal, mismatch and
 * warning the command prints. StreamRefusal gives a one-pass stream's status the same words, so a
 * file is refused alike whichever way it was read. Hex formats every address and checksum shown.
 */
#include "cli/LoadedInput.h"

#include <cstdint>
#include <sstream>
#include <iomanip>

#include "vbf/HeaderFields.h"
#include "vbf/Paths.h"

namespace {

// An input is read whole only when it arrives through a pipe or goes to a format that
// writes in address order, and then as large as memory allows.
constexpr std::uint64_t kInputSizeLimit = SIZE_MAX;

std::string Reason(const std::error_code& error) { return error.message(); }

// Numbering is one-based: index 0 is "block 1".
std::string BlockName(std::size_t index) { return "block " + std::to_string(index + 1); }

std::string FileRefusal(vbf::Status status, const std::error_code& error) {
    switch (status) {
    case vbf::Status::OpenFailed: return OpenRefusal(error);
    case vbf::Status::ReadFailed: return "cannot read: " + Reason(error);
    case vbf::Status::EmptyFile: return "the file is empty";
    // Every status but these three is worded as the file being too large for memory.
    default: return "the file is too large to be held in memory here";
    }
}

// "block 3 at 0x00001000: its data runs past the end of the file (4096 bytes declared, 1000
// present)"
std::string CutBlockRefusal(std::size_t index, const vbf::CutBlock& block) {
    return BlockName(index) + " at " + Hex(block.address, 8) + ": its data runs past the end of the file (" +
           std::to_string(block.length) + " bytes declared, " + std::to_string(block.present) + " present)";
}

// `passed`: the blocks before the one refused.
std::string ScanRefusal(vbf::Status status, std::size_t passed, const std::optional<vbf::CutBlock>& cut) {
    // Without the cut block's details, BlockPastEnd falls to the shorter wording below.
    if (status == vbf::Status::BlockPastEnd && cut) {
        return CutBlockRefusal(passed, *cut);
    }
    switch (status) {
    case vbf::Status::HeaderNotFound: return "not a VBF file: no line starting with \"}\" ends a header";
    case vbf::Status::HeaderTooLong:
        // The shift turns the byte limit into whole MiB: a 2097152-byte limit prints 2.
        return "not a VBF file: no header ends within its first " + std::to_string(vbf::kLongestHeader >> 20) + " MiB";
    case vbf::Status::NotVbf: return "not a VBF file: the header does not hold \"vbf\"";
    case vbf::Status::NoDataBlocks: return "no data block follows the header";
    case vbf::Status::HeaderEndsFile:
        return "not a VBF file: the \"}\" that would end its header is its last byte, so no data block follows";
    case vbf::Status::BlockPastEnd: return BlockName(passed) + ": its data runs past the end of the file";
    // Every other status, BlockOutsideImage among them, gets this wording.
    default: return BlockName(passed) + ": it lies outside the image";
    }
}

std::string FormatRefusal(const vbf::DataFormat& format) {
    // Encrypted data is named by its identifier as two hex digits; other unknown formats by the
    // text as written.
    if (format.status == vbf::Status::EncryptedData) {
        return "encrypted data (data_format_identifier " + Hex(format.identifier, 2) + ") is not supported";
    }
    return "data_format_identifier " + format.written + " names no compression known here";
}

std::string DecodeRefusal(vbf::Status status, std::size_t failedBlock) {
    if (status == vbf::Status::DecodedTooLarge) {
        return BlockName(failedBlock) + ": the decoded data passes 4 GiB";
    }
    return BlockName(failedBlock) + ": its compressed data cannot be decoded";
}

// A file that ends right after a line feed and "}": told apart from one with no such line;
// the status of a file whose header was not found otherwise.
vbf::Status HeaderAtTheEnd(const LoadedInput& input) {
    const std::uint64_t length = input.file.length;
    const unsigned char* const bytes = input.Bytes();
    // Needs at least two bytes, the last two being a line feed and "}".
    if (length < 2 || bytes[length - 2] != '\n' || bytes[length - 1] != '}') {
        return vbf::Status::HeaderNotFound;
    }
    // With the signature, the header is real but ends the file; without it, the file is not VBF.
    return vbf::HeaderHasSignature(bytes, length) ? vbf::Status::HeaderEndsFile : vbf::Status::NotVbf;
}

// What follows the blocks that the scan passed: the block the file cuts, or bytes too few to
// be a block.
void ReadTail(LoadedInput& input) {
    // headerEnd 0: no header was found, so no block can be walked.
    if (input.scan.headerEnd == 0) {
        return;
    }
    const std::uint64_t length = input.file.length;
    vbf::BlockCursor cursor(input.Bytes(), length, input.scan.headerEnd);
    // The cursor steps past every block the scan accepted, landing on the first it did not.
    for (std::size_t i = 0; i < input.scan.count; ++i) cursor.Next();
    if (input.scan.status == vbf::Status::BlockPastEnd) {
        const vbf::BlockRecord block = cursor.Block();
        // Present bytes are what remains after the cut block's fields: with 5000 bytes, the block
        // at 3990 and fields of 10 bytes, 1000 are present.
        input.cutBlock = vbf::CutBlock{block.address, block.length, length - cursor.Offset() - vbf::kBlockFieldsSize};
    } else if (input.scan.status == vbf::Status::Ok && cursor.Offset() < length) {
        // Leftover bytes are counted only after a clean scan.
        input.trailingBytes = static_cast<std::size_t>(length - cursor.Offset());
    }
}

}  // namespace

std::string OpenRefusal(const std::error_code& error) { return "cannot open: " + Reason(error); }

std::optional<std::string> StreamRefusal(const vbf::StreamedContainer& stream) {
    switch (stream.status) {
    // An Ok stream goes on to the format and decode checks.
    case vbf::Status::Ok: break;
    case vbf::Status::ReadFailed:
    case vbf::Status::EmptyFile: return FileRefusal(stream.status, stream.error);
    // The count of blocks the stream passed names the block refused.
    default: return ScanRefusal(stream.status, stream.blocks, stream.cutBlock);
    }
    if (stream.format.status != vbf::Status::Ok) return FormatRefusal(stream.format);
    if (stream.decodeStatus != vbf::Status::Ok) return DecodeRefusal(stream.decodeStatus, stream.failedBlock);
    return std::nullopt;
}

std::string TrailingBytes(std::size_t count) {
    // "1 byte" but "2 bytes".
    return "the file ends with " + std::to_string(count) + (count == 1 ? " byte" : " bytes") +
           " after the last block, too few to be a block; they are ignored";
}

std::string Hex(std::uint64_t value, int digits) {
    std::ostringstream text;
    // setw pads the value only, after "0x": Hex(0x1A, 4) gives "0x001A"; a longer value is not
    // cut, so Hex(0x12345, 4) gives "0x12345".
    text << "0x" << std::uppercase << std::hex << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}

namespace {

// The checks of an input read whole, as far as they go.
LoadedInput Examine(vbf::WholeInput file) {
    LoadedInput input;
    input.file = std::move(file);
    // A file that could not be read has nothing to scan.
    if (input.file.status != vbf::Status::Ok) {
        input.refusal = FileRefusal(input.file.status, input.file.error);
        return input;
    }
    input.scan = vbf::ScanContainer(input.Bytes(), input.file.length, input.file.length + vbf::kImageHeadroom);
    // As for a file read in one pass, no header runs longer than that holds.
    if (input.scan.headerEnd > vbf::kLongestHeader ||
        (input.scan.status == vbf::Status::HeaderNotFound && input.file.length > vbf::kLongestHeader)) {
        input.refusal = ScanRefusal(vbf::Status::HeaderTooLong, 0, std::nullopt);
        return input;
    }
    // The scan's HeaderNotFound is refined into a header ending the file, or not VBF.
    if (input.scan.status == vbf::Status::HeaderNotFound) {
        input.scan.status = HeaderAtTheEnd(input);
    }
    // Runs before the refusal is worded, so a cut block's addresses and lengths can go into it.
    ReadTail(input);
    if (input.scan.status != vbf::Status::Ok) {
        input.refusal = ScanRefusal(input.scan.status, input.scan.count, input.cutBlock);
        // A cut block or one outside the image still lets the blocks before it be decoded and
        // checked; the refusal stays.
        if (input.scan.status != vbf::Status::BlockPastEnd && input.scan.status != vbf::Status::BlockOutsideImage) {
            return input;
        }
    }
    input.format = vbf::ReadDataFormat(input.Header());
    if (input.format.status != vbf::Status::Ok) {
        // value_or keeps a refusal the scan already gave.
        input.refusal = input.refusal.value_or(FormatRefusal(input.format));
        return input;
    }
    input.decoded = vbf::DecodeBlocks(input.Bytes(), input.file.length, input.scan, input.format.compression);
    // A decode failure is named only when nothing was refused earlier.
    if (input.decoded.status != vbf::Status::Ok && !input.refusal) {
        input.refusal = DecodeRefusal(input.decoded.status, input.decoded.failedBlock);
    }
    // Trailers are checked even after a failure, on whatever blocks were decoded.
    input.trailers = vbf::CheckTrailers(input.decoded.blocks);
    if (!input.refusal) {
        // The file checksum is computed only for a file nothing refuses.
        input.fileChecksum = vbf::CheckFileChecksum(input.Bytes(), input.file.length, input.scan.headerEnd);
    }
    return input;
}

}  // namespace

LoadedInput LoadInput(const std::string& file) {
    // SIZE_MAX lets the input be as large as memory allows.
    return Examine(vbf::ReadInputFile(std::filesystem::u8path(file), kInputSizeLimit));
}

LoadedInput LoadStream(std::FILE* stream) { return Examine(vbf::ReadStream(stream, kInputSizeLimit)); }

std::vector<std::string> ChecksumMismatches(const std::vector<vbf::TrailerCheck>& trailers,
                                            const std::optional<vbf::FileChecksumCheck>& fileChecksum) {
    std::vector<std::string> mismatches;
    for (const vbf::TrailerCheck& trailer : trailers) {
        // One line per trailer that fails, naming the block and both values.
        if (trailer.Fails()) {
            mismatches.push_back(BlockName(trailer.block) + " at " + Hex(trailer.address, 8) + ": trailer " +
                                 Hex(trailer.stored, 4) + ", computed " + Hex(trailer.computed, 4));
        }
    }
    if (fileChecksum && fileChecksum->Fails()) {
        mismatches.push_back("file_checksum " + *fileChecksum->written + ", computed " + Hex(fileChecksum->computed, 8));
    }
    return mismatches;
}

std::optional<std::string> UncheckableFileChecksum(const vbf::FileChecksumCheck& fileChecksum) {
    if (!fileChecksum.Unreadable()) {
        return std::nullopt;
    }
    return "file_checksum " + *fileChecksum.written + " is not a 32-bit number; the file's checksum cannot be checked";
}

std::vector<std::string> RepeatedStatements(std::string_view header) {
    std::vector<std::string> repeated;
    // For each of these two fields, values[0] counts and each later value gets a line: three
    // file_checksum statements give two.
    for (const char* name : {"data_format_identifier", "file_checksum"}) {
        const std::vector<std::string> values = vbf::FindHeaderFields(header, name);
        for (std::size_t i = 1; i < values.size(); ++i) {
            repeated.push_back(std::string("another ") + name + " statement (" + values[i] +
                               ") is ignored; the first (" + values[0] + ") counts");
        }
    }
    return repeated;
}

std::vector<std::string> UncheckedTrailers(const std::vector<vbf::TrailerCheck>& trailers) {
    std::vector<std::string> unchecked;
    for (const vbf::TrailerCheck& trailer : trailers) {
        if (!trailer.Whole()) {
            // A trailer of length 0 means the file ended before it; any other incomplete one,
            // inside it.
            unchecked.push_back(BlockName(trailer.block) + " at " + Hex(trailer.address, 8) + ": the file ends " +
                                (trailer.trailerLength == 0 ? "before" : "inside") + " its trailer; not checked");
        }
    }
    return unchecked;
}
