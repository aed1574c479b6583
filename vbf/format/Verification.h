#pragma once
// The integrity data of a signed container, which anyone can check without a key: the
// verification table, the decoded data of the block at verification_block_start, lists every
// other block with the SHA-256 of its decoded data; the root hash is the SHA-256 of the
// table's place and length and the table. Big-endian: u16 format (0x0000: SHA-256 with
// RSA-2048), u16 N, then N entries of {u32 address, u32 length, 32 bytes SHA-256}.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vbf/format/HeaderFields.h"
#include "vbf/format/Sha256.h"

namespace vbf {

inline constexpr std::uint16_t kTableFormatSha256Rsa2048 = 0x0000;
inline constexpr std::size_t kTableHeadSize = 4;
inline constexpr std::size_t kTableEntrySize = 40;
// The longest table a u16 count allows.
inline constexpr std::size_t kLongestTable = kTableHeadSize + kTableEntrySize * 0xFFFF;

// What the header says of its table: present when it has any of verification_block_start,
// verification_block_length and verification_block_root_hash.
struct VerificationStatements {
    std::optional<std::string> start;     // verification_block_start, as written
    std::optional<std::uint32_t> address;  // its value, when a number
    std::optional<std::uint32_t> length;   // verification_block_length's, when a number
    std::optional<std::string> rootHash;   // verification_block_root_hash, as written
};
std::optional<VerificationStatements> ReadVerificationStatements(const HeaderStatements& header);

// A block's decoded data as hashed while it was read.
struct BlockDigest {
    std::size_t index;  // from 0, in file order
    std::uint32_t address;
    std::uint64_t length;
    Sha256Digest digest;
};

enum class TableProblem : std::uint8_t {
    None,
    StartUnreadable,   // verification_block_start is absent or no number
    LengthUnreadable,  // verification_block_length is absent or no number
    NoTableBlock,      // no block starts at verification_block_start
    TableCut,          // the block's data is shorter than verification_block_length
    UnknownFormat,     // a table format other than SHA-256 with RSA-2048
    CountDoesNotFit,   // 4 + 40 N is not verification_block_length
};

enum class EntryVerdict : std::uint8_t { Ok, Mismatch, NoSuchBlock, LengthDiffers };

// What verification_block_root_hash is found to be: not checked where the table cannot be read.
enum class RootVerdict : std::uint8_t { Absent, Ok, Mismatch, NotChecked };

struct TableEntry {
    std::uint32_t address;
    std::uint32_t length;
    Sha256Digest stored;
    EntryVerdict verdict;
    std::optional<BlockDigest> block;  // the block at its address, when there is one
};

struct VerificationCheck {
    VerificationStatements statements;
    TableProblem problem = TableProblem::None;
    std::optional<std::size_t> tableBlock;  // the table's block, by index
    std::uint16_t format = 0;
    std::vector<TableEntry> entries;
    std::vector<BlockDigest> leftOut;          // blocks the table does not list
    std::optional<Sha256Digest> storedRoot;    // verification_block_root_hash, when 64 hex digits
    std::optional<Sha256Digest> computedRoot;  // when the table could be read
    // What the root hash and a signature are made over: the table's address and length
    // (4 bytes each, big-endian) and the table; empty where the table could not be read.
    std::vector<unsigned char> signedMessage;

    bool RootWritten() const { return statements.rootHash.has_value(); }
    // The root hash written is not the table's (not told where the table cannot be read).
    bool RootFails() const { return RootWritten() && computedRoot && (!storedRoot || *storedRoot != *computedRoot); }
    RootVerdict Root() const {
        if (!RootWritten()) return RootVerdict::Absent;
        if (!computedRoot) return RootVerdict::NotChecked;
        return RootFails() ? RootVerdict::Mismatch : RootVerdict::Ok;
    }
    // Nothing found wrong: the table read, every entry ok, no block left out, the root hash
    // (when written) that of the table.
    bool Holds() const;
};

// Checks the table (the decoded data of the block at its address, `table` up to the length
// said, `tableBlock` none where no block is there) against the blocks' digests.
VerificationCheck CheckVerification(const VerificationStatements& statements, const std::vector<BlockDigest>& blocks,
                                    std::optional<std::size_t> tableBlock, const std::vector<unsigned char>& table);

// The table of `listed` blocks (their address, decoded length and digest), format 0x0000.
std::vector<unsigned char> BuildTable(const std::vector<BlockDigest>& listed);
// What the root hash and a signature are made over: the table's address and length, then the
// table.
std::vector<unsigned char> SignedMessage(std::uint32_t address, const unsigned char* table, std::size_t length);

// The signature statements, in the order they are checked.
inline constexpr const char* kSignatureStatements[] = {"sw_signature_dev", "sw_signature"};

// A value of 32 bytes in any spelling ReadHexValue takes, as a digest; none otherwise.
std::optional<Sha256Digest> ReadDigest(std::string_view text);
std::string DigestHex(const Sha256Digest& digest);

}  // namespace vbf
