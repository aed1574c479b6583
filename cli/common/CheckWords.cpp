/*
 * Words why a read container is refused and what each check finding says, from the fixed texts of
 * CheckWords.h and CommonWords.h. ReadingRefusal looks at the read's status first, then its data
 * format, then its decoding, and returns the first refusal; there is none only when all three are
 * Ok. Indexes count blocks from 0 here, while the user sees them from 1. Describe turns one
 * vbf::Finding into one line, each kind reading its own fields of the finding.
 */
#include "cli/common/CheckWords.h"

#include "cli/common/CommonWords.h"
#include "cli/common/Reporter.h"

namespace {

std::string NotVbf(const std::string& why) { return "not a VBF file: " + why; }

// Index 0 becomes "block 1".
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
    // Only a refusal that carries its cut block gets the address and sizes; BlockPastEnd without
    // one falls to the shorter wording below. `passed` is also the index of the refused block: two
    // blocks passed make it "block 3".
    if (status == vbf::Status::BlockPastEnd && cut) {
        return CutBlockRefusal(passed, *cut);
    }
    switch (status) {
    case vbf::Status::HeaderNotFound: return NotVbf(kNoHeader);
    case vbf::Status::HeaderUnclosed: return NotVbf(kHeaderUnclosed);
    case vbf::Status::HeaderTooLong:
        // Shifting right by 20 gives whole MiB, rounded down: a limit of 16777216 bytes would read
        // "16 MiB".
        return NotVbf("no header ends within its first " + std::to_string(vbf::kLongestHeader >> 20) + " MiB");
    case vbf::Status::NotVbf: return NotVbf(kNoVbfInHeader);
    case vbf::Status::NoDataBlocks: return kNoDataBlocks;
    case vbf::Status::BlockPastEnd: return OfBlock(passed, kDataPastEnd);
    // Any other scan status is worded as a block lying outside the image.
    default: return OfBlock(passed, kOutsideImage);
    }
}

std::string FormatRefusal(const vbf::DataFormat& format) {
    // Encrypted data is said with its identifier; any other non-Ok format status is taken as an
    // unknown compression, quoting the identifier's `written` text.
    if (format.status == vbf::Status::EncryptedData) {
        return "encrypted data (data_format_identifier " + Hex(format.identifier, 2) + ") is not supported";
    }
    return "data_format_identifier " + format.written + " names no compression known here";
}

std::string DecodeRefusal(const vbf::ContainerRead& reading) {
    switch (reading.decodeStatus) {
    case vbf::Status::DecodedTooLarge: return OfBlock(reading.failedBlock, kDecodedTooLarge);
    case vbf::Status::DecoderNeedsMoreMemory: {
        // Both sizes are rounded up to whole MiB, and the needed figure is offered as the
        // --memory-limit value, so the hint asks for at least the bytes needed: 300 MiB and one
        // byte becomes 301.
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
    // The format and decode statuses are looked at only once reading and scanning are Ok; the
    // first refusal found is the one said.
    switch (reading.status) {
    case vbf::Status::Ok: break;
    case vbf::Status::ReadFailed: return ReadRefusal(reading.error);
    case vbf::Status::EmptyFile: return kEmptyFile;
    // `reading.blocks` goes in as the count of blocks read before the one refused.
    default: return ScanRefusal(reading.status, reading.blocks, reading.cutBlock);
    }
    if (reading.format.status != vbf::Status::Ok) return FormatRefusal(reading.format);
    if (reading.decodeStatus != vbf::Status::Ok) return DecodeRefusal(reading);
    return std::nullopt;
}


namespace {

// "verification table: <what>"
std::string OfTable(const std::string& what) { return "verification table: " + what; }

// Only finding kinds that concern one block call this; it expects both `block` and `address` to be
// set.
std::string OfFindingBlock(const vbf::Finding& finding) { return BlockAt(*finding.block, *finding.address); }

}  // namespace

std::string Describe(const vbf::Finding& finding) {
    using Kind = vbf::FindingKind;
    const std::string count = std::to_string(finding.count);
    switch (finding.kind) {
    case Kind::TrailingBytes:
        // A count of 1 reads "1 byte", 3 reads "3 bytes".
        return "the file ends with " + count + (finding.count == 1 ? " byte" : " bytes") +
               " after the last block, too few to be a block; they are ignored";
    case Kind::RepeatedStatement:
        // `written` is the value ignored, `expected` the first one, which counts.
        return "another " + finding.statement + " statement (" + finding.written + ") is ignored; the first (" +
               finding.expected + ") counts";
    case Kind::TrailerCut:
        // A count of 0 is worded "before" the trailer, any other count "inside" it.
        return OfFindingBlock(finding) + ": the file ends " + (finding.count == 0 ? "before" : "inside") +
               " its trailer; not checked";
    case Kind::TrailerMismatch:
        return "checksum mismatch: " + OfFindingBlock(finding) + ": trailer " + finding.expected + ", computed " +
               finding.computed;
    case Kind::FileChecksumMismatch:
        return "checksum mismatch: file_checksum " + finding.expected + ", computed " + finding.computed;
    case Kind::FileChecksumUnreadable:
        return "file_checksum " + finding.expected + " is not a 32-bit number; the file's checksum cannot be checked";
    case Kind::TableStartAbsent: return "verification_block_start is absent";
    case Kind::TableStartUnreadable: return "verification_block_start " + finding.expected + " is not a number";
    case Kind::TableLengthUnreadable: return "verification_block_length is absent or not a number";
    case Kind::TableStartNamesNoBlock: return "verification_block_start " + finding.expected + " names no block";
    case Kind::TableCut:
        return "the verification table's block holds fewer than the " + count + " bytes of verification_block_length";
    case Kind::TableFormatUnknown:
        return "the verification table's format " + finding.expected +
               " is not known here (0x0000: SHA-256 with RSA-2048)";
    case Kind::TableCountDoesNotFit:
        // By the sizes quoted, 4 bytes and 40 an entry, a length of 84 fits two entries.
        return "the verification table's count of entries does not fit verification_block_length " + count +
               " (4 bytes and 40 an entry)";
    case Kind::TableEntryWithoutBlock:
        // A listed entry that matches no block has no block index, so only its address and byte
        // count are said.
        return OfTable("no block at " + Hex(*finding.address, 8) + " (" + count + " bytes)");
    case Kind::TableEntryLengthDiffers:
        return OfTable(OfFindingBlock(finding) + ": " + finding.expected + " bytes listed, " + finding.computed +
                       " decoded");
    case Kind::TableEntryMismatch:
        return OfTable(OfFindingBlock(finding) + ": SHA-256 " + finding.expected + ", computed " + finding.computed);
    case Kind::BlockNotInTable: return OfTable(OfFindingBlock(finding) + " is not listed");
    case Kind::RootHashMismatch:
        return "verification_block_root_hash " + finding.expected + ", computed " + finding.computed;
    case Kind::TableNotChecked: return OfTable("not checked (--no-verify copied blocks unread)");
    case Kind::SignaturesNotChecked: return "signatures: not checked (--no-verify copied blocks unread)";
    case Kind::SignatureUnreadable: return finding.statement + ": not hexadecimal digits";
    case Kind::SignatureNotByKeys: return finding.statement + ": not made by the keys given";
    case Kind::NoSignature: return "it holds no signature (sw_signature_dev or sw_signature)";
    }
    // Reached only for a kind the switch does not name, which gives an empty text.
    return {};
}
