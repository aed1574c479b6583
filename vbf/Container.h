#pragma once
// The layout of a VBF container: a text header that ends at the first line starting with
// "}", then data blocks, each an address and a length (32-bit big-endian), the data and a
// two-byte trailer. Nothing here copies or allocates: records point into the input.
#include <cstddef>
#include <cstdint>

#include "vbf/Status.h"

namespace vbf {

// Big-endian 32-bit number from the four bytes at `bytes`.
inline std::uint32_t ReadBE32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// How many of the first `count` positions of `a` and `b` differ, modulo 256.
unsigned char CountMismatches(const unsigned char* a, const unsigned char* b, std::uint32_t count);

// Offset just after the header terminator (a line feed and "}" followed by at least one
// more byte), or 0 when there is none.
std::uint64_t FindHeaderEnd(const unsigned char* input, std::uint64_t inputLength);

// Whether "vbf" stands in the header before its first NUL byte.
bool HeaderHasSignature(const unsigned char* input, std::uint64_t headerEnd);

// Only the low 24 bits of a block's address place it in the flat image.
inline constexpr std::uint32_t kImageAddressMask = 0x00FFFFFF;
// Where the flat image places data stored for `address`: the address modulo 16 MiB.
inline constexpr std::uint64_t ImageOffset(std::uint64_t address) { return address & kImageAddressMask; }
// Every block starts within the image's first 16 MiB, and none holds more bytes than the
// file: an image as long as the file and this much more holds every block of it.
inline constexpr std::uint32_t kImageHeadroom = std::uint32_t{1} << 24;
// Address and length fields before a block's data, and the trailer after it.
inline constexpr std::uint64_t kBlockFieldsSize = 8;
inline constexpr std::uint64_t kTrailerSize = 2;

// One data block as stored.
struct BlockRecord {
    std::uint32_t address;        // as stored, before any masking
    std::uint32_t length;         // stored data bytes
    const unsigned char* data;    // `length` bytes inside the input
    const unsigned char* trailer; // right after the data
    std::size_t trailerLength;    // 2, or fewer when the file ends inside the trailer
    std::uint64_t fileOffset;     // of the address field
};

// Walks the blocks after the header in file order. A block is recognised wherever at least
// one byte follows its two fields; whether its data lies within the input is for the caller
// to check (ScanBlocks does) before it reads the data.
class BlockCursor {
public:
    BlockCursor(const unsigned char* input, std::uint64_t inputLength, std::uint64_t headerEnd)
        : input_(input), inputLength_(inputLength), offset_(headerEnd) {}

    bool AtBlock() const { return offset_ + kBlockFieldsSize < inputLength_; }
    // The block at the cursor; only when AtBlock().
    BlockRecord Block() const;
    // Whether the block's data ends within the input.
    bool DataFits() const;
    void Next() { offset_ += kBlockFieldsSize + ReadBE32(input_ + offset_ + 4) + kTrailerSize; }
    // Where the block at the cursor starts, or would.
    std::uint64_t Offset() const { return offset_; }

private:
    const unsigned char* input_;
    std::uint64_t inputLength_;
    std::uint64_t offset_;
};

// What the block checks found.
struct BlockScan {
    Status status = Status::Ok;
    std::uint64_t headerEnd = 0;        // where the blocks begin
    std::size_t count = 0;              // blocks that passed, in file order
    std::uint64_t imageLength = 0;      // the largest end of a placed block (24-bit rule)
};

// The checks of a container, in the order that decides which refusal a file gets: the
// header end, the signature, then every block in file order (its data within the input,
// its placement within `imageCapacity`), and at last that there is a block at all.
BlockScan ScanContainer(const unsigned char* input, std::uint64_t inputLength, std::uint64_t imageCapacity);

// Calls `visit` with each block that `scan` (ScanContainer's, of this input) passed, in file
// order.
template <class Visit>
void ForEachBlock(const unsigned char* input, std::uint64_t inputLength, const BlockScan& scan, Visit visit) {
    BlockCursor cursor(input, inputLength, scan.headerEnd);
    for (std::size_t i = 0; i < scan.count; ++i, cursor.Next()) {
        visit(cursor.Block());
    }
}

}  // namespace vbf
