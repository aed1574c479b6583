#pragma once
// What the checks of a file found, as data: each finding a kind and what it is about, in the
// order the reading met them. Whether a finding refuses a file is each program's rule, written
// in one table (Refuses); how it is worded is each program's own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vbf/check/Signatures.h"
#include "vbf/format/ContainerReader.h"

namespace vbf {

enum class FindingKind : std::uint8_t {
    // The file as a whole.
    TrailingBytes,           // bytes after the last block, too few to be a block (count)
    RepeatedStatement,       // a later statement of a field that counts (statement, written;
                             // expected: the first's value, which counts)
    // The checksums.
    TrailerCut,              // the file ends before (count 0) or inside (count: bytes present) a
                             // block's trailer, which is then not checked
    TrailerMismatch,         // a block's CRC-16 (expected: the trailer's, computed)
    FileChecksumMismatch,    // the CRC-32 after the header (expected: file_checksum as written)
    FileChecksumUnreadable,  // file_checksum is not a 32-bit number (expected: as written)
    // The verification table.
    TableStartAbsent,        // a table's statements without verification_block_start
    TableStartUnreadable,    // verification_block_start is not a number (expected: as written)
    TableLengthUnreadable,   // verification_block_length is absent or not a number
    TableStartNamesNoBlock,  // no block starts at verification_block_start (expected: as written)
    TableCut,                // the table's block is shorter than verification_block_length (count)
    TableFormatUnknown,      // a table format other than SHA-256 with RSA-2048 (expected: it)
    TableCountDoesNotFit,    // the count of entries does not fit verification_block_length (count)
    TableEntryWithoutBlock,  // an entry names no block (address, count: its length)
    TableEntryLengthDiffers, // an entry's length is not its block's (expected, computed: lengths)
    TableEntryMismatch,      // an entry's SHA-256 is not its block's (expected, computed: digests)
    BlockNotInTable,         // a block the table leaves out
    RootHashMismatch,        // verification_block_root_hash is not the table's (expected: as written)
    TableNotChecked,         // data copied unread went unhashed
    // The signatures, where keys are given.
    SignaturesNotChecked,    // the table went unchecked, and with it what the signatures sign
    SignatureUnreadable,     // a signature statement that is not hexadecimal digits (statement)
    SignatureNotByKeys,      // a signature that no key given verifies (statement)
    NoSignature,             // the file holds no signature statement
};

struct Finding {
    explicit Finding(FindingKind of) : kind(of) {}

    FindingKind kind;
    std::optional<std::size_t> block;      // the block it is of, from 0 in file order
    std::optional<std::uint32_t> address;  // that block's address, or the table entry's
    std::string statement;                 // the header statement it is of
    std::string written;                   // a repeated statement's value, which is ignored
    std::string expected;                  // what the file says, as the file or its trailer writes it
    std::string computed;                  // what its data gives, written alike
    std::uint64_t count = 0;               // bytes, where the kind counts some
};

// Whose rule decides what a finding does to a file.
enum class Rule : std::uint8_t {
    Conversion,  // vbf2bin converting a file, and --info telling whether it would
    Repacking,   // vbfpack taking a file's blocks (--from)
};
// Whether a finding of `kind` refuses the file under `rule`; otherwise it is a warning.
bool Refuses(FindingKind kind, Rule rule);
// The first finding that refuses the file under `rule`, if any.
const Finding* FirstRefusal(const std::vector<Finding>& findings, Rule rule);

// What the data's checks found in a reading: the file, the checksums, the verification table.
std::vector<Finding> FindingsOf(const ContainerRead& reading);
// Of those, what the header's statements alone show, known as soon as the header is read.
std::vector<Finding> RepeatedStatements(const HeaderStatements& header);
// Why a verification table could not be read, when it could not.
std::optional<Finding> TableProblemOf(const VerificationCheck& check);
// What the signatures' check found: nothing where no key was given or one verifies.
std::vector<Finding> SignatureFindings(const ContainerRead& reading, const std::vector<SignatureVerdict>& verdicts,
                                       bool keysGiven);

}  // namespace vbf
