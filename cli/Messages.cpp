/*
 * Turns the outcomes of reading and checking a container into the one-line English messages
 * vbf2bin prints, and prints them through Complain as "vbf2bin: FILE: what" on stderr. Both the
 * file name and the message first pass through EscapeControls, which walks the text one UTF-8
 * sequence at a time, writes malformed bytes as \xNN and control characters as C escapes, and
 * copies the rest. ReadingRefusal looks at a ContainerRead in a fixed order: the read or scan
 * status, then the data format, then decoding, and words the first problem it finds. The checksum,
 * repeated-statement and trailing-byte helpers return their messages so the caller decides when to
 * print them.
 */
#include "cli/Messages.h"

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "vbf/format/HeaderFields.h"

namespace {

// How long a UTF-8 sequence that starts with `lead` is; 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 fall through to 0: they could only begin overlong two-byte forms of ASCII
    // characters.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    // Leads above 0xF4 would encode past U+10FFFF, and 0x80 to 0xBF are continuation bytes, so
    // both return 0.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The length of the UTF-8 sequence that starts `text`, or 0 where none does: a stray
// continuation byte, a sequence cut short, an overlong or surrogate form, or one past U+10FFFF.
std::size_t Utf8SequenceAt(std::string_view text) {
    // Callers pass non-empty text: byte(0) is read unchecked.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const std::size_t length = SequenceLength(byte(0));
    // A lead whose sequence would run past the end of `text` counts as cut short, so "\xE2\x82" at
    // the end of a name is escaped byte by byte.
    if (length == 0 || length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    const unsigned char lead = byte(0);
    // Only the second byte decides the remaining invalid forms; it exists only for leads of two or
    // more bytes.
    const unsigned char second = length > 1 ? byte(1) : 0;
    // E0 below A0 and F0 below 90 are overlong forms, ED above 9F are the surrogates U+D800 to
    // U+DFFF, and F4 above 8F passes U+10FFFF; for example ED A0 80 returns 0.
    const bool outOfRange = (lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
                            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F);
    return outOfRange ? 0 : length;
}

std::string Escape(const char* format, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The escape of the character `sequence` (one valid UTF-8 sequence), or nothing when it is
// not a control character.
std::string ControlEscape(std::string_view sequence) {
    const unsigned char lead = static_cast<unsigned char>(sequence[0]);
    switch (lead) {
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    default: break;
    }
    // C0 controls and DEL become \xNN: ESC (0x1B) is written "\x1B".
    if (lead < 0x20 || lead == 0x7F) {
        return Escape("\\x%02X", lead);
    }
    const unsigned char second = sequence.size() == 2 ? static_cast<unsigned char>(sequence[1]) : 0;
    if (lead == 0xC2 && second < 0xA0) {  // U+0080 to U+009F
        return Escape("\\u%04X", second);
    }
    // An empty result tells EscapeControls to copy the sequence unchanged.
    return {};
}

}  // namespace

void Complain(const std::string& file, const std::string& what) {
    // Escaping both parts keeps a newline or terminal escape inside a name from splitting or
    // steering the line.
    std::cerr << "vbf2bin: " << EscapeControls(file) << ": " << EscapeControls(what) << '\n';
}

std::string EscapeControls(std::string_view text) {
    std::string escaped;
    // Escapes only lengthen the text, so its own length is a lower bound for the result.
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text.substr(i));
        // A bad byte is escaped alone and scanning resumes at the next byte, so a valid sequence
        // right after a stray byte is still kept whole.
        if (length == 0) {
            escaped += Escape("\\x%02X", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        const std::string_view sequence = text.substr(i, length);
        const std::string control = ControlEscape(sequence);
        escaped += control.empty() ? sequence : std::string_view(control);
        i += length;
    }
    return escaped;
}

namespace {

std::string Reason(const std::error_code& error) { return error.message(); }

// Block indexes are counted from 0 but shown from 1: index 2 is "block 3".
std::string BlockName(std::size_t index) { return "block " + std::to_string(index + 1); }


// "block 3 at 0x00001000: its data runs past the end of the file (4096 bytes declared, 1000
// present)"
std::string CutBlockRefusal(std::size_t index, const vbf::CutBlock& block) {
    return BlockName(index) + " at " + Hex(block.address, 8) + ": its data runs past the end of the file (" +
           std::to_string(block.length) + " bytes declared, " + std::to_string(block.present) + " present)";
}

// `passed`: the blocks before the one refused.
std::string ScanRefusal(vbf::Status status, std::size_t passed, const std::optional<vbf::CutBlock>& cut) {
    // The detailed wording with address and byte counts needs the cut block the reader recorded;
    // without it the shorter BlockPastEnd message below is used.
    if (status == vbf::Status::BlockPastEnd && cut) {
        return CutBlockRefusal(passed, *cut);
    }
    switch (status) {
    case vbf::Status::HeaderNotFound: return "not a VBF file: no line starting with \"}\" ends a header";
    case vbf::Status::HeaderTooLong:
        // Shifting by 20 turns the byte limit into whole MiB, rounding down.
        return "not a VBF file: no header ends within its first " + std::to_string(vbf::kLongestHeader >> 20) + " MiB";
    case vbf::Status::NotVbf: return "not a VBF file: the header does not hold \"vbf\"";
    case vbf::Status::NoDataBlocks: return "no data block follows the header";
    case vbf::Status::HeaderEndsFile:
        return "not a VBF file: the \"}\" that would end its header is its last byte, so no data block follows";
    case vbf::Status::BlockPastEnd: return BlockName(passed) + ": its data runs past the end of the file";
    // Every scan status not listed above is worded as a block lying outside the image.
    default: return BlockName(passed) + ": it lies outside the image";
    }
}

std::string FormatRefusal(const vbf::DataFormat& format) {
    if (format.status == vbf::Status::EncryptedData) {
        return "encrypted data (data_format_identifier " + Hex(format.identifier, 2) + ") is not supported";
    }
    // Any other failing format status is worded as an unknown compression, quoting the identifier
    // as the header writes it.
    return "data_format_identifier " + format.written + " names no compression known here";
}

std::string DecodeRefusal(vbf::Status status, std::size_t failedBlock) {
    if (status == vbf::Status::DecodedTooLarge) {
        return BlockName(failedBlock) + ": the decoded data passes 4 GiB";
    }
    return BlockName(failedBlock) + ": its compressed data cannot be decoded";
}

}  // namespace

std::string OpenRefusal(const std::error_code& error) { return "cannot open: " + Reason(error); }

std::string ReadRefusal(const std::error_code& error) { return "cannot read: " + Reason(error); }



// Returns the first refusal only, so a file that fails to scan never reaches the format or decode
// checks.
std::optional<std::string> ReadingRefusal(const vbf::ContainerRead& reading) {
    switch (reading.status) {
    case vbf::Status::Ok: break;
    case vbf::Status::ReadFailed: return ReadRefusal(reading.error);
    case vbf::Status::EmptyFile: return "the file is empty";
    // `reading.blocks` is passed as the count of blocks before the refused one, which BlockName
    // turns into that block's one-based name.
    default: return ScanRefusal(reading.status, reading.blocks, reading.cutBlock);
    }
    // Format is judged only once scanning succeeded, and decoding only once the format is known.
    if (reading.format.status != vbf::Status::Ok) return FormatRefusal(reading.format);
    if (reading.decodeStatus != vbf::Status::Ok) return DecodeRefusal(reading.decodeStatus, reading.failedBlock);
    return std::nullopt;
}

std::string TrailingBytes(std::size_t count) {
    // One byte is worded "1 byte", any other count in the plural.
    return "the file ends with " + std::to_string(count) + (count == 1 ? " byte" : " bytes") +
           " after the last block, too few to be a block; they are ignored";
}

std::string Hex(std::uint64_t value, int digits) {
    std::ostringstream text;
    // setw pads only the value after the literal "0x", and never cuts it: Hex(0x1A, 4) is
    // "0x001A", Hex(0x12345, 4) is "0x12345".
    text << "0x" << std::uppercase << std::hex << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}

std::vector<std::string> ChecksumMismatches(const std::vector<vbf::TrailerCheck>& trailers,
                                            const std::optional<vbf::FileChecksumCheck>& fileChecksum) {
    std::vector<std::string> mismatches;
    for (const vbf::TrailerCheck& trailer : trailers) {
        // One message per failing block trailer, with its stored and computed 16-bit values in
        // four hex digits.
        if (trailer.Fails()) {
            mismatches.push_back(BlockName(trailer.block) + " at " + Hex(trailer.address, 8) + ": trailer " +
                                 Hex(trailer.stored, 4) + ", computed " + Hex(trailer.computed, 4));
        }
    }
    if (fileChecksum && fileChecksum->Fails()) {
        // The header's value is quoted as written rather than re-formatted, beside the computed
        // 32-bit checksum.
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
    // Only these two fields are checked for repeats.
    for (const char* name : {"data_format_identifier", "file_checksum"}) {
        const std::vector<std::string> values = vbf::FindHeaderFields(header, name);
        // Starting at 1 leaves the first statement as the one that counts: three file_checksum
        // statements give two messages.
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
        // A trailer with no bytes present is said to be missing ("before"), one with some bytes
        // but not all to be cut ("inside").
        if (!trailer.Whole()) {
            unchecked.push_back(BlockName(trailer.block) + " at " + Hex(trailer.address, 8) + ": the file ends " +
                                (trailer.trailerLength == 0 ? "before" : "inside") + " its trailer; not checked");
        }
    }
    return unchecked;
}
