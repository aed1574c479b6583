#pragma once
// A container read in one pass, from a file or a pipe: the header is found and kept, then
// each block's data is checked and decoded as it passes and handed on in pieces, in file
// order; only a block of compressed data is held whole, to be decoded. Every byte is read
// once, and the checks find what ScanContainer, DecodeBlocks and the checksum checks find
// for the same bytes held in memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "vbf/BlockWriter.h"
#include "vbf/DataFormat.h"
#include "vbf/Status.h"
#include "vbf/Verification.h"

namespace vbf {

struct StreamedBlock {
    std::size_t index;          // from 0, in file order
    std::uint32_t address;      // as stored
    std::uint64_t fileOffset;   // of the address field
};

// Where the blocks' data goes, as the ECU receives it: stored, or decoded.
class BlockHandler {
public:
    virtual ~BlockHandler() = default;
    // The header ends here; `format` is what it says of the data, null when the header is
    // not a VBF header. The blocks follow.
    virtual void HeaderEnds(std::string_view header, const DataFormat* format) { (void)header, (void)format; }
    // A block's data starts, empty or not: Data follows for all of it that is not empty.
    virtual void BlockStarts(const StreamedBlock& block) { (void)block; }
    // A block has passed whole: `storedLength` bytes as stored, and what its trailer says
    // (the computed CRC is not that of data copied unread).
    virtual void BlockEnds(const StreamedBlock& block, std::uint64_t storedLength, const TrailerCheck& trailer) {
        (void)block, (void)storedLength, (void)trailer;
    }
    // The next `length` bytes of `block`'s data, from `position` within it on.
    virtual void Data(const StreamedBlock& block, std::uint64_t position, const unsigned char* data,
                      std::size_t length) = 0;
    // May take the next `length` bytes of `block`'s data, from `position` on, straight from
    // `input` at `inputOffset`, without their being read; how many of them it took (fewer
    // where the input ends early, 0 where it took none). Offered only stored data that
    // nothing is to check (see StreamOptions).
    virtual std::uint64_t CopyUnread(const StreamedBlock& block, std::uint64_t position, std::FILE* input,
                                     std::uint64_t inputOffset, std::uint64_t length) {
        (void)block, (void)position, (void)input, (void)inputOffset, (void)length;
        return 0;
    }
};

struct StreamOptions {
    // Decoded data may not pass this in all.
    std::uint64_t decodedLimit = kDecodedDataLimit;
    // 0: every byte is read and checked. Otherwise the input's length, within which stored
    // data of kCopyUnreadMinimum bytes or more is offered to the handler to copy unread; such a
    // block's trailer and the file checksum are then not checked.
    std::uint64_t copyUnreadWithin = 0;
};
inline constexpr std::uint64_t kCopyUnreadMinimum = std::uint64_t{1} << 20;
// The header is held while it is read: a file whose header runs longer, which no real
// container has, is refused rather than read into memory whole.
inline constexpr std::uint64_t kLongestHeader = std::uint64_t{4} << 20;

// A block whose data the file cuts: its declared length, and how much of it is there.
struct CutBlock {
    std::uint32_t address;
    std::uint32_t length;
    std::uint64_t present;
};

struct StreamedContainer {
    // Ok, ReadFailed, EmptyFile, HeaderNotFound, HeaderTooLong, HeaderEndsFile, NotVbf,
    // BlockPastEnd or NoDataBlocks.
    Status status = Status::Ok;
    std::error_code error;        // the system's reason, for ReadFailed
    std::string header;           // up to and with its terminator
    DataFormat format;            // read only when the header passed
    std::size_t blocks = 0;       // blocks whose data the file holds whole
    std::optional<CutBlock> cutBlock;  // for BlockPastEnd: the block after those
    // Bytes after the last block, too few (8 at most) to be a block; when the file was read to
    // its end.
    std::size_t trailingBytes = 0;
    // Ok, CorruptCompressedData or DecodedTooLarge, at `failedBlock`; the blocks after it are
    // not decoded.
    Status decodeStatus = Status::Ok;
    std::size_t failedBlock = 0;
    // The trailers that differ from their block's data, or that the file cuts, of the blocks
    // handed on.
    std::vector<TrailerCheck> trailerProblems;
    // When the file was read to its end, every byte of it.
    std::optional<FileChecksumCheck> fileChecksum;

    // Whether the handler received all of every block: nothing refused the file before the
    // checksums. What a handler made is the file's output only then.
    bool Delivered() const {
        return status == Status::Ok && format.status == Status::Ok && decodeStatus == Status::Ok;
    }
};

// Reads `input` to its end, or to the first refusal of the container's layout, and hands the
// data of each block to `handler` while nothing refused the file.
StreamedContainer StreamContainer(std::FILE* input, BlockHandler& handler, const StreamOptions& options = {});

}  // namespace vbf
