#include "cli/vbf2bin/Vbf2binWords.h"

#include "cli/common/Reporter.h"
#include "vbf/format/HeaderFields.h"

namespace {

std::string Reason(const std::error_code& error) { return error.message(); }

std::string NotVbf(const std::string& why) { return "not a VBF file: " + why; }

// `index` counts from 0; the user counts blocks from 1.
std::string BlockName(std::size_t index) { return "block " + std::to_string(index + 1); }

std::string BlockAt(std::size_t index, std::uint64_t address) { return BlockName(index) + " at " + Hex(address, 8); }

// "block 2: <what>"
std::string OfBlock(std::size_t index, const std::string& what) { return BlockName(index) + ": " + what; }

// "block 3 at 0x00001000: its data runs past the end of the file (4096 bytes declared, 1000
// present)"
std::string CutBlockRefusal(std::size_t index, const vbf::CutBlock& block) {
    return BlockAt(index, block.address) + ": " + kDataPastEnd + " (" + std::to_string(block.length) +
           " bytes declared, " + std::to_string(block.present) + " present)";
}

// `passed`: the blocks before the one refused.
std::string ScanRefusal(vbf::Status status, std::size_t passed, const std::optional<vbf::CutBlock>& cut) {
    if (status == vbf::Status::BlockPastEnd && cut) {
        return CutBlockRefusal(passed, *cut);
    }
    switch (status) {
    case vbf::Status::HeaderNotFound: return NotVbf(kNoHeader);
    case vbf::Status::HeaderUnclosed: return NotVbf(kHeaderUnclosed);
    case vbf::Status::HeaderTooLong:
        return NotVbf("no header ends within its first " + std::to_string(vbf::kLongestHeader >> 20) + " MiB");
    case vbf::Status::NotVbf: return NotVbf(kNoVbfInHeader);
    case vbf::Status::NoDataBlocks: return kNoDataBlocks;
    case vbf::Status::BlockPastEnd: return OfBlock(passed, kDataPastEnd);
    default: return OfBlock(passed, kOutsideImage);
    }
}

std::string FormatRefusal(const vbf::DataFormat& format) {
    if (format.status == vbf::Status::EncryptedData) {
        return "encrypted data (data_format_identifier " + Hex(format.identifier, 2) + ") is not supported";
    }
    return "data_format_identifier " + format.written + " names no compression known here";
}

// Whole MiB, rounded up.
std::uint64_t MiB(std::uint64_t bytes) { return (bytes + (std::uint64_t{1} << 20) - 1) >> 20; }

std::string DecodeRefusal(const vbf::ContainerRead& reading) {
    switch (reading.decodeStatus) {
    case vbf::Status::DecodedTooLarge: return OfBlock(reading.failedBlock, kDecodedTooLarge);
    case vbf::Status::DecoderNeedsMoreMemory: {
        const std::string needed = std::to_string(MiB(reading.decoderMemory));
        return OfBlock(reading.failedBlock, "its compressed data needs " + needed + " MiB to be decoded, more than the " +
                                                std::to_string(MiB(reading.decoderMemoryLimit)) +
                                                " MiB allowed; --memory-limit " + needed + " allows it");
    }
    default: return OfBlock(reading.failedBlock, kUndecodable);
    }
}

// Said of overlaps when the blocks cannot be listed again.
constexpr char kCannotNameOverlaps[] = "the file could not be read again to name them";

const char* CompressionName(vbf::Compression compression) {
    switch (compression) {
    case vbf::Compression::Lzss: return "LZSS";
    case vbf::Compression::Lzma: return "LZMA";
    case vbf::Compression::Stored: break;
    }
    return "stored";
}

// "image: 8492 bytes, ", which the image's data follows.
std::string ImageOf(std::uint64_t length) { return "image: " + std::to_string(length) + " bytes, "; }

}  // namespace

std::optional<std::string> ReadingRefusal(const vbf::ContainerRead& reading) {
    switch (reading.status) {
    case vbf::Status::Ok: break;
    case vbf::Status::ReadFailed: return ReadRefusal(reading.error);
    case vbf::Status::EmptyFile: return kEmptyFile;
    default: return ScanRefusal(reading.status, reading.blocks, reading.cutBlock);
    }
    if (reading.format.status != vbf::Status::Ok) return FormatRefusal(reading.format);
    if (reading.decodeStatus != vbf::Status::Ok) return DecodeRefusal(reading);
    return std::nullopt;
}

std::string OpenRefusal(const std::error_code& error) { return "cannot open: " + Reason(error); }

std::string ReadRefusal(const std::error_code& error) { return "cannot read: " + Reason(error); }

std::string CannotKeepInput(const std::error_code& error) {
    return "cannot keep the input in a temporary file: " + Reason(error);
}

std::vector<std::string> ChecksumMismatches(const std::vector<vbf::TrailerCheck>& trailers,
                                            const std::optional<vbf::FileChecksumCheck>& fileChecksum) {
    std::vector<std::string> mismatches;
    for (const vbf::TrailerCheck& trailer : trailers) {
        if (trailer.Fails()) {
            mismatches.push_back(BlockAt(trailer.block, trailer.address) + ": trailer " + Hex(trailer.stored, 4) +
                                 ", computed " + Hex(trailer.computed, 4));
        }
    }
    if (fileChecksum && fileChecksum->Fails()) {
        mismatches.push_back("file_checksum " + *fileChecksum->written + ", computed " + Hex(fileChecksum->computed, 8));
    }
    return mismatches;
}

std::vector<std::string> UncheckedTrailers(const std::vector<vbf::TrailerCheck>& trailers) {
    std::vector<std::string> unchecked;
    for (const vbf::TrailerCheck& trailer : trailers) {
        if (!trailer.Whole()) {
            unchecked.push_back(BlockAt(trailer.block, trailer.address) + ": the file ends " +
                                (trailer.trailerLength == 0 ? "before" : "inside") + " its trailer; not checked");
        }
    }
    return unchecked;
}

std::optional<std::string> UncheckableFileChecksum(const vbf::FileChecksumCheck& fileChecksum) {
    if (!fileChecksum.Unreadable()) {
        return std::nullopt;
    }
    return "file_checksum " + *fileChecksum.written + " is not a 32-bit number; the file's checksum cannot be checked";
}

std::string ChecksumMismatch(const std::string& mismatch) { return "checksum mismatch: " + mismatch; }

std::string TableProblemText(const vbf::VerificationCheck& check) {
    const vbf::VerificationStatements& said = check.statements;
    switch (check.problem) {
    case vbf::TableProblem::None: break;
    case vbf::TableProblem::StartUnreadable:
        return said.start ? "verification_block_start " + *said.start + " is not a number"
                          : "verification_block_start is absent";
    case vbf::TableProblem::LengthUnreadable: return "verification_block_length is absent or not a number";
    case vbf::TableProblem::NoTableBlock: return "verification_block_start " + *said.start + " names no block";
    case vbf::TableProblem::TableCut:
        return "the verification table's block holds fewer than the " + std::to_string(*said.length) +
               " bytes of verification_block_length";
    case vbf::TableProblem::UnknownFormat:
        return "the verification table's format " + Hex(check.format, 4) +
               " is not known here (0x0000: SHA-256 with RSA-2048)";
    case vbf::TableProblem::CountDoesNotFit:
        return "the verification table's count of entries does not fit verification_block_length " +
               std::to_string(*said.length) + " (4 bytes and 40 an entry)";
    }
    return {};
}

namespace {

std::string EntryFinding(const vbf::TableEntry& entry) {
    const std::string listed = Hex(entry.address, 8) + " (" + std::to_string(entry.length) + " bytes)";
    switch (entry.verdict) {
    case vbf::EntryVerdict::Ok: break;
    case vbf::EntryVerdict::NoSuchBlock: return "verification table: no block at " + listed;
    case vbf::EntryVerdict::LengthDiffers:
        return "verification table: " + BlockAt(entry.block->index, entry.address) + ": " +
               std::to_string(entry.length) + " bytes listed, " + std::to_string(entry.block->length) + " decoded";
    case vbf::EntryVerdict::Mismatch:
        return "verification table: " + BlockAt(entry.block->index, entry.address) + ": SHA-256 " +
               vbf::DigestHex(entry.stored) + ", computed " + vbf::DigestHex(entry.block->digest);
    }
    return {};
}

const char* EntryVerdictText(vbf::EntryVerdict verdict) {
    switch (verdict) {
    case vbf::EntryVerdict::Ok: return kVerdictOk;
    case vbf::EntryVerdict::Mismatch: return kVerdictMismatch;
    case vbf::EntryVerdict::NoSuchBlock: return "no such block";
    case vbf::EntryVerdict::LengthDiffers: return "length differs";
    }
    return "";
}

const char* RootVerdictText(vbf::RootVerdict verdict) {
    switch (verdict) {
    case vbf::RootVerdict::Absent: return "absent";
    case vbf::RootVerdict::Ok: return kVerdictOk;
    case vbf::RootVerdict::Mismatch: return kVerdictMismatch;
    case vbf::RootVerdict::NotChecked: return "not checked (the table cannot be read)";
    }
    return "";
}

std::string RootFinding(const vbf::VerificationCheck& check) {
    return "verification_block_root_hash " + *check.statements.rootHash + ", computed " +
           vbf::DigestHex(*check.computedRoot);
}

}  // namespace

std::vector<std::string> VerificationFindings(const vbf::VerificationCheck& check) {
    std::vector<std::string> findings;
    if (check.problem != vbf::TableProblem::None) findings.push_back(TableProblemText(check));
    for (const vbf::TableEntry& entry : check.entries) {
        if (entry.verdict != vbf::EntryVerdict::Ok) findings.push_back(EntryFinding(entry));
    }
    for (const vbf::BlockDigest& block : check.leftOut) {
        findings.push_back("verification table: " + BlockAt(block.index, block.address) + " is not listed");
    }
    if (check.RootFails()) findings.push_back(RootFinding(check));
    return findings;
}

std::vector<std::string> VerificationReport(const vbf::VerificationCheck& check) {
    std::vector<std::string> lines;
    if (check.problem != vbf::TableProblem::None) {
        lines.push_back("verification table: " + TableProblemText(check));
    } else {
        lines.push_back("verification table: " + BlockAt(*check.tableBlock, *check.statements.address) + ", format " +
                        Hex(check.format, 4) + " (SHA-256 with RSA-2048), " + std::to_string(check.entries.size()) +
                        " entries");
        for (const vbf::TableEntry& entry : check.entries) {
            lines.push_back("  " + Hex(entry.address, 8) + "  " + std::to_string(entry.length) + " bytes  " +
                            EntryVerdictText(entry.verdict));
        }
        std::string leftOut;
        for (const vbf::BlockDigest& block : check.leftOut) {
            leftOut += (leftOut.empty() ? "" : ", ") + BlockAt(block.index, block.address);
        }
        lines.push_back("blocks not in the table: " + (leftOut.empty() ? std::string("none") : leftOut));
    }
    lines.push_back("root hash: " + std::string(RootVerdictText(check.Root())));
    return lines;
}

std::string KeyFileTooLarge(std::size_t limit) {
    return "not a key file: it runs past " + std::to_string(MiB(limit)) + " MiB";
}

std::string NotAKey(const std::string& why) { return "not a public key: " + why; }

namespace {

std::string SignatureVerdictText(const SignatureVerdict& verdict, bool keysGiven) {
    if (!verdict.readable) return "BAD (not hexadecimal digits)";
    if (!keysGiven) return "not checked (no key given)";
    return verdict.by ? "ok (key " + verdict.by->name + ")" : "BAD (not made by these keys)";
}

}  // namespace

std::vector<std::string> SignatureReport(const std::vector<SignatureVerdict>& verdicts, bool keysGiven) {
    std::vector<std::string> lines;
    for (const SignatureVerdict& verdict : verdicts) {
        lines.push_back("signature " + verdict.statement + ": " + SignatureVerdictText(verdict, keysGiven));
    }
    if (lines.empty()) lines.push_back("signature: not present");
    return lines;
}

std::string SignatureFails(const SignatureVerdict& verdict) {
    return verdict.readable ? verdict.statement + ": not made by the keys given"
                            : verdict.statement + ": not hexadecimal digits";
}

std::string NotConverted(const std::string& why) { return ConvertsAnyway("not converted: " + why); }

std::string ConvertsAnyway(const std::string& refusal) { return refusal + " (--no-verify converts anyway)"; }

std::vector<std::string> RepeatedStatements(std::string_view header) {
    std::vector<std::string> repeated;
    for (const char* name : {"data_format_identifier", "file_checksum", "verification_block_start",
                             "verification_block_length", "verification_block_root_hash", "sw_signature_dev",
                             "sw_signature"}) {
        const std::vector<std::string> values = vbf::FindHeaderFields(header, name);
        for (std::size_t i = 1; i < values.size(); ++i) {
            repeated.push_back(std::string("another ") + name + " statement (" + values[i] +
                               ") is ignored; the first (" + values[0] + ") counts");
        }
    }
    return repeated;
}

std::string TrailingBytes(std::size_t count) {
    return "the file ends with " + std::to_string(count) + (count == 1 ? " byte" : " bytes") +
           " after the last block, too few to be a block; they are ignored";
}

std::string DescribeOverlap(const std::vector<vbf::DataBlock>& blocks, const vbf::Overlap& overlap, bool inImage) {
    // Overlaps number their blocks from 1.
    const auto at = [&](std::size_t block) {
        const std::uint64_t address = blocks[block - 1].address;
        const std::uint64_t offset = vbf::ImageOffset(address);
        return BlockAt(block - 1, address) +
               (inImage && offset != address ? " (image offset " + Hex(offset, 6) + ")" : "");
    };
    return at(overlap.block) + " overlaps " + at(overlap.earlier);
}

std::string OverlapWithOutcome(const std::string& overlap, std::string_view outcome) {
    return overlap + "; " + std::string(outcome);
}

std::string UnnamedOverlaps() { return std::string("blocks overlap; ") + kCannotNameOverlaps; }

std::string UnnamedOverlaps(std::string_view outcome) {
    return "blocks overlap, and " + std::string(outcome) + "; " + kCannotNameOverlaps;
}

std::string CannotWrite(const std::string& output, const std::error_code& error) {
    return "cannot write " + output + ": " + Reason(error);
}

std::string CannotReadBlockFiles(const std::error_code& error) {
    return "cannot read back the list of the blocks' files from its temporary file: " + Reason(error);
}

std::string BlockFilesPlacedUnlisted(const std::error_code& error) {
    return "the blocks' files are in place, but their list cannot be read back from its temporary file to name "
           "them: " + Reason(error);
}

std::string CannotSetAside(const std::error_code& error) {
    return "cannot set the blocks' data aside in a temporary file: " + Reason(error);
}

std::string SpanTooLarge(std::uint64_t first, std::uint64_t last) {
    return "data at " + Hex(first, 8) + " and at " + Hex(last, 8) +
           " lies more than 1 GiB apart, too far for a binary at real addresses; use -f ihex, srec or split";
}

std::string AddressTooHigh(std::string_view format) {
    return "data runs past address 0xFFFFFFFF, which " + std::string(format) + " cannot address";
}

std::string OutputIsInput(const std::string& output, std::string_view remedy) {
    return "the output " + output + " is the input file; " + std::string(remedy);
}

std::string OutputReplacesInput(const std::string& output, const std::string& input, std::string_view remedy) {
    return "the output " + output + " would replace " + input + ", another input of this run; " + std::string(remedy);
}

std::string OutputWrittenBefore(const std::string& output, const std::string& input, std::string_view remedy) {
    return "the output " + output + " was already written from " + input + " in this run; " + std::string(remedy);
}

std::string NotABlockFile(const std::string& name) {
    return name + " is neither header.txt nor a block's file (NN_AAAAAAAA.bin: its place, 01 to 99 then 100 on, and "
                  "its address)";
}

std::string NotARegularFile(const std::string& name) {
    return name + " is not a regular file (a FIFO, a device or a folder); only regular files are packed";
}

std::string LinkOutOfFolder(const std::string& name, const std::string& target) {
    return name + " is a link out of the folder, to " + target + "; only the folder's own files are packed";
}

std::string HeaderTooLong(const std::string& what) {
    return what + " is longer than " + std::to_string(vbf::kLongestHeader >> 20) + " MiB, more than a header may be";
}

std::string BlockTooLarge(const std::string& what) { return what + " holds 4 GiB or more, more than a block can hold"; }

std::string SamePlace(const std::string& first, const std::string& second) {
    return first + " and " + second + " take the same place";
}

std::string BlocksOverlap(const std::string& first, const std::string& second) {
    return first + " and " + second + " overlap; each is packed whole, as a file can hold them";
}

std::string PastTheTop(const std::string& name) { return name + " runs past address 0xFFFFFFFF"; }

std::string CannotReadFile(const std::string& name, const std::error_code& error) {
    return "cannot read " + EscapeControls(name) + ": " + Reason(error);
}

std::string CannotListFolder(const std::error_code& error) { return "cannot list it: " + Reason(error); }

std::string PackOutputIsInput(const std::string& output) {
    return "the output " + output + " would replace one of the inputs (the folder's files, the key); choose another "
           "with -o";
}

std::string PackOutputExists(const std::string& output) {
    return output + " exists; give -o " + output + " to replace it, or another name";
}

std::string SetWithoutValue(const std::string& argument) { return "--set takes NAME=VALUE, not " + argument; }

std::string SetOfDerivedStatement(const std::string& name) {
    return "--set cannot set " + name + ", which vbfpack writes from the data";
}

std::string SetNotPlaceable(const std::string& argument) {
    return "--set " + argument + " cannot stand in a header as one statement";
}

std::string SetValueOnTwoLines(const std::string& name) {
    return "--set " + name + "=...: a value stands on one line, without CR or LF";
}

std::string SignatureDropped(const std::string& statement) {
    return statement + " no longer verifies, and is left out";
}

std::string NotAPrivateKey(const std::string& why) { return "not a private key: " + why; }

std::string KeySizeUnfit(unsigned bits, unsigned needed) {
    return "a " + std::to_string(bits) + "-bit RSA key, where the verification table (format 0x0000) is signed with a " +
           std::to_string(needed) + "-bit one";
}

std::string PackRefusal(vbf::PackProblem problem, const std::string& header) {
    const std::string in = header.empty() ? "" : header + ": ";
    switch (problem) {
    case vbf::PackProblem::None: break;
    case vbf::PackProblem::NoBlocks: return "no block's file in it (NN_AAAAAAAA.bin)";
    case vbf::PackProblem::NotVbf: return in + kNoVbfInHeader;
    case vbf::PackProblem::TextAfterHeader: return in + "more than blanks follows the \"}\" that ends the header";
    case vbf::PackProblem::HeaderUnclosed: return in + kHeaderUnclosed;
    case vbf::PackProblem::EncryptedData:
        return in + "data_format_identifier names encrypted data, which cannot be packed here";
    case vbf::PackProblem::UnknownCompression:
        return in + "data_format_identifier names a compression not known here (0x00 stored, 0x10 LZSS, 0x20 LZMA)";
    case vbf::PackProblem::TableStartUnreadable: return in + "verification_block_start is absent or not a number";
    case vbf::PackProblem::NoTableBlock: return "no block's file starts at verification_block_start";
    case vbf::PackProblem::TooManyBlocks: return "more blocks than a verification table can list (65535)";
    case vbf::PackProblem::TableOverlapsData:
        return "the verification table made anew would reach into another block or past address 0xFFFFFFFF";
    case vbf::PackProblem::BlockTooLarge: return "a block's stored data would pass 4 GiB, more than a block can hold";
    case vbf::PackProblem::EncodingFailed:
        return "a block compressed here does not decode to its data again (a fault of the encoder)";
    case vbf::PackProblem::HeaderTooLong:
        return in + "the header would be longer than " + std::to_string(vbf::kLongestHeader >> 20) +
               " MiB, more than a header may be";
    case vbf::PackProblem::SignatureWouldBreak:
        return "the signed data changed: the table made anew is not the one whose hash the header's "
               "verification_block_root_hash gives, and the file's signatures would not verify; --private-key "
               "signs it anew, --drop-signature writes it without them";
    case vbf::PackProblem::SigningFailed: return "the private key given cannot sign";
    case vbf::PackProblem::NothingToSign:
        return in + "a file without a verification table (verification_block_start) has nothing to sign";
    }
    return {};
}

std::string BlockArgumentInvalid(const std::string& argument) {
    return "--block takes ADDRESS:FILE, the address a number (0x80000000 or 2147483648), not " + argument;
}

std::string NotACount(const std::string& option, const std::string& text) {
    return option + " takes a number of bytes (0x100 or 256), not " + text;
}

std::string RecordRefusal(vbf::RecordFormat format, vbf::RecordProblem problem, std::size_t line) {
    const std::string at = "line " + std::to_string(line) + ": ";
    switch (problem) {
    case vbf::RecordProblem::None: break;
    case vbf::RecordProblem::NotARecord:
        return at + (format == vbf::RecordFormat::IntelHex
                         ? "not an Intel HEX record (':' and pairs of hexadecimal digits)"
                         : "not an S-record ('S', its type, and pairs of hexadecimal digits)");
    case vbf::RecordProblem::LengthMismatch: return at + "the record's length does not match its digits";
    case vbf::RecordProblem::Checksum: return at + "the record's checksum does not match its bytes";
    case vbf::RecordProblem::UnknownType: return at + "a record type not known here";
    case vbf::RecordProblem::BadAddressRecord: return at + "the record's bytes do not fit its type";
    case vbf::RecordProblem::PastTheTop: return at + "the record's data runs past address 0xFFFFFFFF";
    case vbf::RecordProblem::NoEndRecord: return "the file ends before its end record: it may be cut short";
    case vbf::RecordProblem::CountMismatch: return at + "the count record does not match the data records before it";
    case vbf::RecordProblem::TextAfterTheEnd:
        return at + "the file goes on after its end (files joined into one?); give each file with its own --from";
    }
    return {};
}

std::string DataGivenTwice(const std::string& first, const std::string& second, std::uint32_t address) {
    return "the data at " + Hex(address, 8) + " is given twice, by " + EscapeControls(first) + " and by " +
           EscapeControls(second);
}

std::string TableOverData(std::uint32_t address, const std::string& source) {
    return "the verification table at verification_block_start " + Hex(address, 8) + " would lie over data of " +
           EscapeControls(source);
}

std::string TablePastTheTop(std::uint32_t address) {
    return "the verification table at verification_block_start " + Hex(address, 8) +
           " would run past address 0xFFFFFFFF";
}

std::string NotPacked(const std::string& why) { return "not packed: " + why; }

std::string UnpackedFolderExists(const std::string& output) {
    return "the folder " + EscapeControls(output) +
           " exists; unpacking over it could lose edits made in it: remove it, or choose another with -o or -O";
}

std::string UnpackedFolderNameTaken(const std::string& output) {
    return "a file named " + EscapeControls(output) +
           " exists, where the folder would go: remove or rename it, or choose another name with -o or -O";
}

std::string Unpacked(const std::string& file, const std::string& output, std::size_t blocks) {
    return EscapeControls(file) + " -> " + EscapeControls(output) + "/ (" + std::to_string(blocks) +
           (blocks == 1 ? " block)" : " blocks)");
}

std::string Converted(const std::string& file, const std::string& output, std::uint64_t size) {
    return EscapeControls(file) + " -> " + EscapeControls(output) + " (" + std::to_string(size) + " bytes)";
}

std::string CannotSearchFolder(const std::error_code& error) { return "cannot search its folder: " + Reason(error); }

std::string SeveralFilesToStandardOutput(std::string_view format) {
    return "-O - (standard output) cannot take the " + std::string(format) + " format's several files";
}

std::string NotAByte(const std::string& text) { return "not a byte (0-255 or 0x00-0xFF): " + text; }

std::string NotAMemoryLimit(const std::string& text, unsigned most) {
    return "not a number of MiB from 1 to " + std::to_string(most) + ": " + text;
}

std::string UnknownOption(const std::string& option) {
    return "unknown option " + option + " (a file whose name starts with \"-\" is given as ./" + option + ")";
}

std::string FillWithoutGaps(std::string_view format) {
    return "--fill has no gaps to fill in the " + std::string(format) + " format";
}

std::string LineBytesWithoutRecords(std::string_view format) {
    return "--line-bytes has no records to size in the " + std::string(format) + " format";
}

std::string LineBytesOutOfRange(unsigned most, std::string_view format, const std::string& given) {
    return "--line-bytes must be 1 to " + std::to_string(most) + " for " + std::string(format) + ", not " + given;
}

std::string DataFormatLine(const std::string& written, vbf::Compression compression) {
    return "data format: " + written + ", " + CompressionName(compression);
}

std::string FileChecksumLine(const vbf::FileChecksumCheck& check) {
    const std::string line = "file checksum: CRC-32 " + Hex(check.computed, 8) + ", file_checksum ";
    if (!check.written) {
        return line + "absent";
    }
    const std::string written = EscapeControls(*check.written);
    if (check.Unreadable()) {
        return line + written + ": NOT A 32-BIT NUMBER, cannot be checked";
    }
    return line + written + ": " + (check.Fails() ? kVerdictMismatch : kVerdictOk);
}

std::string ImageSpanning(std::uint64_t length, std::uint64_t low, std::uint64_t high) {
    return ImageOf(length) + "addresses " + Hex(low, 8) + "-" + Hex(high, 8);
}

std::string ImageWithoutData(std::uint64_t length) {
    return ImageOf(length) + "no block holds data";
}

std::string OverlapLine(const std::string& overlap) { return "overlap: " + overlap; }

std::string ImageOverlapLine(const std::string& overlap) { return "overlap in the image: " + overlap; }

std::string Refused(const std::string& why) { return "refused: " + why; }
