/*
 * Builds vbfpack's messages as strings. Each function joins fixed words with the names, addresses
 * or error reasons it is given, using cli/common's EscapeControls, Reason, Hex and Warning where a
 * message needs them. PackRefusal and RecordRefusal turn the packer's and the record reader's
 * problem codes into text. FindingSaid decides whether a check's finding is said as a problem or
 * as a warning.
 */
#include "cli/vbfpack/VbfpackWords.h"

#include "cli/common/CheckWords.h"
#include "cli/common/CommonWords.h"
#include "cli/common/Reporter.h"

// The name is put into the message as given, with no escaping, unlike in CannotReadFile.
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

// kLongestHeader >> 20 is its size in whole MiB: were it 4194304, the message would say 4. A part
// of a MiB would be dropped.
std::string HeaderTooLong(const std::string& what) {
    return what + " is longer than " + std::to_string(vbf::kLongestHeader >> 20) + " MiB, more than a header may be";
}

std::string BlockTooLarge(const std::string& what) { return what + " holds 4 GiB or more, more than a block can hold"; }

// Repack's ListFolder passes the two names already ordered by std::min and std::max, so the
// message is the same whichever file the folder listed first.
std::string SamePlace(const std::string& first, const std::string& second) {
    return first + " and " + second + " take the same place";
}

std::string BlocksOverlap(const std::string& first, const std::string& second) {
    return first + " and " + second + " overlap; each is packed whole, as a file can hold them";
}

std::string PastTheTop(const std::string& name) { return name + " runs past address 0xFFFFFFFF"; }

// Only this message and the ones built with Hex escape control characters in the name. The
// system's reason comes from Reason(error).
std::string CannotReadFile(const std::string& name, const std::error_code& error) {
    return "cannot read " + EscapeControls(name) + ": " + Reason(error);
}

std::string CannotListFolder(const std::error_code& error) { return "cannot list it: " + Reason(error); }

// Said when the output would be the header, a block's file or the private key, which Repack
// compares with vbf::IsSameFile.
std::string PackOutputIsInput(const std::string& output) {
    return "the output " + output + " would replace one of the inputs (the folder's files, the key); choose another "
           "with -o";
}

// Said only when -o was not given and the default output's path already exists, even as a dangling
// link.
std::string PackOutputExists(const std::string& output) {
    return output + " exists; give -o " + output + " to replace it, or another name";
}

std::string SetWithoutValue(const std::string& argument) { return "--set takes NAME=VALUE, not " + argument; }

// The name is whatever came before '=' in the --set argument.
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

// Both sizes are printed in decimal bits, for example "a 1024-bit RSA key, ... with a 2048-bit
// one".
std::string KeySizeUnfit(unsigned bits, unsigned needed) {
    return "a " + std::to_string(bits) + "-bit RSA key, where the verification table (format 0x0000) is signed with a " +
           std::to_string(needed) + "-bit one";
}

// `in` is "header.txt: " for header "header.txt", or empty when `header` is empty. Only the
// header's own problems are prefixed with it. Those about blocks, the table or the key carry no
// file name.
std::string PackRefusal(vbf::PackProblem problem, const std::string& header) {
    const std::string in = header.empty() ? "" : header + ": ";
    switch (problem) {
    // None, and any value outside the listed cases, falls through to return an empty string.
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
    // 65535 is the most blocks a verification table can list, as this message states.
    case vbf::PackProblem::TooManyBlocks: return "more blocks than a verification table can list (65535)";
    case vbf::PackProblem::TableOverlapsData:
        return "the verification table made anew would reach into another block or past address 0xFFFFFFFF";
    case vbf::PackProblem::BlockTooLarge: return "a block's stored data would pass 4 GiB, more than a block can hold";
    case vbf::PackProblem::EncodingFailed:
        return "a block compressed here does not decode to its data again (a fault of the encoder)";
    case vbf::PackProblem::HeaderTooLong:
        // This is the same whole-MiB figure as in HeaderTooLong, so the two messages give the same
        // limit.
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
    // This case has no "line N: " prefix because it is found only once the file has ended.
    case vbf::RecordProblem::NoEndRecord: return "the file ends before its end record: it may be cut short";
    case vbf::RecordProblem::CountMismatch: return at + "the count record does not match the data records before it";
    case vbf::RecordProblem::TextAfterTheEnd:
        // This suggests giving the files separately, because only one end record is read per
        // --from file.
        return at + "the file goes on after its end (files joined into one?); give each file with its own --from";
    }
    return {};
}

// Both sources are escaped. The address goes through Hex with 8, as in "0x80001000" in the
// header's example.
std::string DataGivenTwice(const std::string& first, const std::string& second, std::uint32_t address) {
    return "the data at " + Hex(address, 8) + " is given twice, by " + EscapeControls(first) + " and by " +
           EscapeControls(second);
}

std::string TableOverData(std::uint32_t address, const std::string& source) {
    return "the verification table at verification_block_start " + Hex(address, 8) + " would lie over data of " +
           EscapeControls(source);
}

// This is the same form as TableOverData, for a table that does not fit below the top of the
// address space.
std::string TablePastTheTop(std::uint32_t address) {
    return "the verification table at verification_block_start " + Hex(address, 8) +
           " would run past address 0xFFFFFFFF";
}

std::string NotPacked(const std::string& why) { return "not packed: " + why; }

// Describe gives the finding's text. Kinds that vbf::Refuses under Rule::Repacking are returned
// bare, as a refusal. Every other kind is wrapped by Warning, so it does not stop the packing.
std::string FindingSaid(const vbf::Finding& finding) {
    const std::string said = Describe(finding);
    return vbf::Refuses(finding.kind, vbf::Rule::Repacking) ? said : Warning(said);
}
