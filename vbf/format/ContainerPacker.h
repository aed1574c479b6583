#pragma once
// Writing a container from its header and its blocks' decoded data: the way back from an
// unpacked file. The header stays as written but for the statements that follow from the
// data: file_checksum, and in a signed file the verification table (the block at
// verification_block_start, made anew from the other blocks), verification_block_length and
// verification_block_root_hash. Each block is stored as data_format_identifier says, its
// trailer the CRC-16 of its decoded data.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vbf/format/Signature.h"
#include "vbf/format/Verification.h"

namespace vbf {

struct BlockToPack {
    std::uint32_t address;
    std::vector<unsigned char> data;  // decoded
};

// What becomes of the signature statements. A signature stays where the signed message (the
// table's place, length and bytes) is what it was; where it changed, it would be known to
// be wrong: it is made anew with `key`, into `statement`, the other statements going; or
// without a key they all go when `drop`, and otherwise the file is refused.
struct SignaturePolicy {
    const PrivateKey* key = nullptr;
    std::string statement = "sw_signature_dev";
    bool drop = false;
};

enum class PackProblem : std::uint8_t {
    None,
    NoBlocks,             // a container holds at least one
    NotVbf,               // the header does not hold "vbf"
    TextAfterHeader,      // more than blanks follows the "}" that ends the header
    EncryptedData,        // data_format_identifier names an encryption
    UnknownCompression,   // or a compression not known here
    HeaderUnclosed,       // the header's braces never close
    TableStartUnreadable, // verification_block_start is absent or no number
    NoTableBlock,         // no block starts at verification_block_start
    TooManyBlocks,        // more than a table can list
    TableOverlapsData,    // the table made anew reaches into another block, or past 0xFFFFFFFF
    BlockTooLarge,        // a block's stored data passes 4 GiB, more than its length can say
    EncodingFailed,       // a block encoded does not decode to its data (a fault of the encoder)
    HeaderTooLong,        // the header written would be longer than a reader takes (kLongestHeader)
    SignatureWouldBreak,  // the signed message changed, and the signatures were to stay
    SigningFailed,        // the key could not sign
    NothingToSign,        // a key was given for a header without a verification table
};

struct PackedContainer {
    PackProblem problem = PackProblem::None;
    std::string header;
    std::vector<std::vector<unsigned char>> blocks;  // each as stored: address, length, data, trailer
    std::vector<std::string> droppedSignatures;  // the statements left out
    bool signedAnew = false;
    std::optional<std::size_t> tableBlock;  // the verification table's, remade
};

// The container of `header` and `blocks`, in file order. Blanks after the "}" that ends the
// header (a line end that an editor adds) are left out: the first block follows the "}".
PackedContainer PackContainer(std::string header, std::vector<BlockToPack> blocks, const SignaturePolicy& signatures);

}  // namespace vbf
