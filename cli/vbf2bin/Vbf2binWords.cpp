/*
 * Words vbf2bin prints: usage-error messages, the refusals and warnings of a conversion, and the
 * lines of the --info text report. Most functions only join fixed English with their arguments. A
 * few map enumerations to words and return an empty text or a fallback for a value outside the
 * enumeration. NotConverted and WouldNotConvert share one classification of refusing findings,
 * WhatRefuses, and differ only in phrasing, one for a stopped conversion and one for --info.
 */
#include "cli/vbf2bin/Vbf2binWords.h"

#include "cli/common/CheckWords.h"
#include "cli/common/CommonWords.h"
#include "cli/common/Reporter.h"

namespace {

// Said of overlaps when the blocks cannot be listed again.
constexpr char kCannotNameOverlaps[] = "the file could not be read again to name them";

// Stored is the one case left to fall through, so it, and any value outside the enumeration, reads
// "stored".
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

// Any value outside the enumeration gives an empty text, here and in RootVerdictText.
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

// Order matters: an unreadable value is BAD even with no keys, and only a readable one is excused
// by the lack of keys.
std::string SignatureVerdictText(const vbf::SignatureVerdict& verdict, bool keysGiven) {
    if (!verdict.readable) return "BAD (not hexadecimal digits)";
    if (!keysGiven) return "not checked (no key given)";
    return verdict.by ? "ok (key " + verdict.by->name + ")" : "BAD (not made by these keys)";
}

}  // namespace

std::string CannotKeepInput(const std::error_code& error) {
    return "cannot keep the input in a temporary file: " + Reason(error);
}

// Either the table's problem or its summary, entries and left-out blocks; the root hash line ends
// the list in both cases.
std::vector<std::string> VerificationReport(const vbf::VerificationCheck& check) {
    std::vector<std::string> lines;
    if (check.problem != vbf::TableProblem::None) {
        lines.push_back("verification table: " + Describe(*vbf::TableProblemOf(check)));
    } else {
        // Reached only when there is no table problem, and dereferences the table block and its
        // address statement, which that case relies on being present.
        lines.push_back("verification table: " + BlockAt(*check.tableBlock, *check.statements.address) + ", format " +
                        Hex(check.format, 4) + " (SHA-256 with RSA-2048), " + std::to_string(check.entries.size()) +
                        " entries");
        for (const vbf::TableEntry& entry : check.entries) {
            lines.push_back("  " + Hex(entry.address, 8) + "  " + std::to_string(entry.length) + " bytes  " +
                            EntryVerdictText(entry.verdict));
        }
        std::string leftOut;
        for (const vbf::BlockDigest& block : check.leftOut) {
            // Joined with ", ", so blocks 2 and 5 give two BlockAt texts with one comma between
            // them; no block gives "none" below.
            leftOut += (leftOut.empty() ? "" : ", ") + BlockAt(block.index, block.address);
        }
        lines.push_back("blocks not in the table: " + (leftOut.empty() ? std::string("none") : leftOut));
    }
    lines.push_back("root hash: " + std::string(RootVerdictText(check.Root())));
    return lines;
}

std::string NotAKey(const std::string& why) { return "not a public key: " + why; }

std::vector<std::string> SignatureReport(const std::vector<vbf::SignatureVerdict>& verdicts, bool keysGiven) {
    std::vector<std::string> lines;
    for (const vbf::SignatureVerdict& verdict : verdicts) {
        lines.push_back("signature " + verdict.statement + ": " + SignatureVerdictText(verdict, keysGiven));
    }
    // An empty list of verdicts still yields one line rather than none.
    if (lines.empty()) lines.push_back("signature: not present");
    return lines;
}

// A finding that refuses conversion is stated plainly only while verifying; with --no-verify, or
// for any finding that does not refuse, it is a warning.
std::string FindingSaid(const vbf::Finding& finding, bool verify) {
    const std::string said = Describe(finding);
    return verify && vbf::Refuses(finding.kind, vbf::Rule::Conversion) ? said : Warning(said);
}

namespace {

// What a refusing finding is of: the checksums, the file checksum that is no number, the
// verification table, or the signatures.
enum class RefusedFor { Checksums, UnreadableFileChecksum, Table, Signatures };

// Every kind not named here counts as a table finding.
RefusedFor WhatRefuses(vbf::FindingKind kind) {
    using Kind = vbf::FindingKind;
    switch (kind) {
    case Kind::TrailerMismatch:
    case Kind::FileChecksumMismatch: return RefusedFor::Checksums;
    case Kind::FileChecksumUnreadable: return RefusedFor::UnreadableFileChecksum;
    case Kind::SignatureUnreadable:
    case Kind::SignatureNotByKeys:
    case Kind::NoSignature: return RefusedFor::Signatures;
    default: return RefusedFor::Table;
    }
}

// Both refusal texts end with this hint, in --info and in a conversion alike.
std::string ConvertsAnyway(const std::string& refusal) { return refusal + " (--no-verify converts anyway)"; }

constexpr char kDataMismatchesTable[] = "its data does not match its verification table";
constexpr char kNoSignatureVerifies[] = "no signature of it verifies with the keys given";

}  // namespace

// For a conversion that stopped; the table wording is the default, replaced for the other three
// classes.
std::string NotConverted(const vbf::Finding& refusal) {
    std::string why = kDataMismatchesTable;
    switch (WhatRefuses(refusal.kind)) {
    case RefusedFor::Checksums: why = "its data does not match its checksums"; break;
    case RefusedFor::UnreadableFileChecksum: why = "its data cannot be verified against its file checksum"; break;
    case RefusedFor::Signatures: why = kNoSignatureVerifies; break;
    case RefusedFor::Table: break;
    }
    return ConvertsAnyway("not converted: " + why);
}

// For --info, which only says what would happen. An unreadable file checksum is worded by Describe
// itself, and the text lacks NotConverted's "not converted: " start.
std::string WouldNotConvert(const vbf::Finding& refusal) {
    std::string why = kDataMismatchesTable;
    switch (WhatRefuses(refusal.kind)) {
    case RefusedFor::Checksums: why = "a checksum differs from the data"; break;
    case RefusedFor::UnreadableFileChecksum: why = Describe(refusal); break;
    case RefusedFor::Signatures: why = kNoSignatureVerifies; break;
    case RefusedFor::Table: break;
    }
    return ConvertsAnyway(why);
}

std::string DescribeOverlap(const std::vector<vbf::DataBlock>& blocks, const vbf::Overlap& overlap, bool inImage) {
    // Overlaps number their blocks from 1.
    const auto at = [&](std::size_t block) {
        // Overlaps count blocks from 1, so block 1 reads blocks[0] and BlockAt gets the 0-based
        // index.
        const std::uint64_t address = blocks[block - 1].address;
        const std::uint64_t offset = vbf::ImageOffset(address);
        return BlockAt(block - 1, address) +
               (inImage && offset != address ? " (image offset " + Hex(offset, 6) + ")" : "");
    };
    // The later block is named first: "<block> overlaps <earlier>".
    return at(overlap.block) + " overlaps " + at(overlap.earlier);
}

std::string OverlapWithOutcome(const std::string& overlap, std::string_view outcome) {
    return overlap + "; " + std::string(outcome);
}

// Two forms: one without an outcome, and one with the outcome placed between the overlap and the
// reason the blocks go unnamed.
std::string UnnamedOverlaps() { return std::string("blocks overlap; ") + kCannotNameOverlaps; }

std::string UnnamedOverlaps(std::string_view outcome) {
    return "blocks overlap, and " + std::string(outcome) + "; " + kCannotNameOverlaps;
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

// FormatRefusal passes end - 1, so last is the last byte's address rather than one past it.
std::string SpanTooLarge(std::uint64_t first, std::uint64_t last) {
    return "data at " + Hex(first, 8) + " and at " + Hex(last, 8) +
           " lies more than 1 GiB apart, too far for a binary at real addresses; use -f ihex, srec or split";
}

std::string AddressTooHigh(std::string_view format) {
    return "data runs past address 0xFFFFFFFF, which " + std::string(format) + " cannot address";
}

std::string OutputReplacesInput(const std::string& output, const std::string& input, std::string_view remedy) {
    return "the output " + output + " would replace " + input + ", another input of this run; " + std::string(remedy);
}

std::string OutputWrittenBefore(const std::string& output, const std::string& input, std::string_view remedy) {
    return "the output " + output + " was already written from " + input + " in this run; " + std::string(remedy);
}

std::string UnpackedFolderExists(const std::string& output) {
    return "the folder " + EscapeControls(output) +
           " exists; unpacking over it could lose edits made in it: remove it, or choose another with -o or -O";
}

std::string UnpackedFolderNameTaken(const std::string& output) {
    return "a file named " + EscapeControls(output) +
           " exists, where the folder would go: remove or rename it, or choose another name with -o or -O";
}

// The count agrees in number: 1 block, 2 blocks.
std::string Unpacked(const std::string& file, const std::string& output, std::size_t blocks) {
    return EscapeControls(file) + " -> " + EscapeControls(output) + "/ (" + std::to_string(blocks) +
           (blocks == 1 ? " block)" : " blocks)");
}

std::string SeveralFilesToStandardOutput(std::string_view format) {
    return "-O - (standard output) cannot take the " + std::string(format) + " format's several files";
}

// most is the top of the range, 4160 for --memory-limit; text is quoted as typed.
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

// given is the text as typed, so a value that was not a number is shown as written.
std::string LineBytesOutOfRange(unsigned most, std::string_view format, const std::string& given) {
    return "--line-bytes must be 1 to " + std::to_string(most) + " for " + std::string(format) + ", not " + given;
}

std::string DataFormatLine(const std::string& written, vbf::Compression compression) {
    return "data format: " + written + ", " + CompressionName(compression);
}

// Three cases: absent, written but not a 32-bit number, or compared; the computed CRC-32 heads
// every line.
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
