#include "cli/common/CheckWords.h"

#include "cli/common/CommonWords.h"
#include "cli/common/Reporter.h"
#include "vbf/format/HeaderFields.h"

namespace {

std::string NotVbf(const std::string& why) { return "not a VBF file: " + why; }

std::string BlockName(std::size_t index) { return "block " + std::to_string(index + 1); }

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

}  // namespace

std::string BlockAt(std::size_t index, std::uint64_t address) { return BlockName(index) + " at " + Hex(address, 8); }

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

std::vector<std::string> RepeatedStatements(const vbf::HeaderStatements& header) {
    std::vector<std::string> repeated;
    for (const char* name : {"data_format_identifier", "file_checksum", "verification_block_start",
                             "verification_block_length", "verification_block_root_hash", "sw_signature_dev",
                             "sw_signature"}) {
        const std::vector<std::string> values = header.ValuesOf(name);
        for (std::size_t i = 1; i < values.size(); ++i) {
            repeated.push_back(std::string("another ") + name + " statement (" + values[i] +
                               ") is ignored; the first (" + values[0] + ") counts");
        }
    }
    return repeated;
}
