#pragma once
// The one reader of a container, from bytes in memory or in one pass over a file or a pipe:
// the header is found and kept, then each block's data is checked and decoded as it passes
// and handed on in pieces, in file order, none of it held. Every byte is read once. The
// header search, the block walk, the trailers, the decoders' limits and the file checksum
// are all here, and nowhere else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "vbf/codecs/Decoders.h"
#include "vbf/format/Container.h"
#include "vbf/DataFormat.h"
#include "vbf/Status.h"
#include "vbf/format/HeaderFields.h"
#include "vbf/format/Verification.h"

namespace vbf {

// Decoded data of one file may not pass this: a stream that claims more is refused rather
// than allowed to fill memory or the disk.
inline constexpr std::uint64_t kDecodedDataLimit = std::uint64_t{4} << 30;

// What a block's trailer says of its data as the ECU receives it: the CRC-16 stored, against
// the one computed.
struct TrailerCheck {
    std::size_t block;           // from 0, in file order
    std::uint32_t address;
    std::size_t trailerLength;   // 2, or fewer when the file ends inside the trailer
    std::uint16_t stored;        // only when the trailer is whole
    std::uint16_t computed;

    bool Whole() const { return trailerLength == kTrailerSize; }
    // A trailer that the file cuts off cannot be checked, and does not fail.
    bool Fails() const { return Whole() && stored != computed; }
};

// What the header's file_checksum says of everything after the header: its CRC-32.
struct FileChecksumCheck {
    std::optional<std::string> written;  // the header's file_checksum, as written
    std::optional<std::uint32_t> stored; // its value, when it is a number
    std::uint32_t computed = 0;

    // A file_checksum that is not a number cannot be compared: it is no mismatch, but the
    // file goes unverified by it. An absent one is neither.
    bool Unreadable() const { return written && !stored; }
    bool Fails() const { return stored && *stored != computed; }
};

// A block as the reader finds it.
struct BlockInFile {
    std::size_t index;          // from 0, in file order
    std::uint32_t address;      // as stored
    std::uint32_t length;       // of its data as stored
    std::uint64_t fileOffset;   // of the address field
};

// What the reader reads: a file or a pipe, from where it stands, through the reader's
// buffer; or bytes held in memory.
class ContainerSource {
public:
    ContainerSource(std::FILE* file) : file_(file) {}  // NOLINT: a file is a source as it is
    ContainerSource(const unsigned char* bytes, std::uint64_t length) : bytes_(bytes), length_(length) {}

    std::FILE* File() const { return file_; }
    const unsigned char* Bytes() const { return bytes_; }
    std::uint64_t Length() const { return length_; }
    // Back to the start, to be read again.
    std::error_code Rewind() const;

private:
    std::FILE* file_ = nullptr;
    const unsigned char* bytes_ = nullptr;
    std::uint64_t length_ = 0;
};

// Where the blocks' data goes, as the ECU receives it: stored, or decoded.
class BlockHandler {
public:
    virtual ~BlockHandler() = default;
    // The header ends here, with these statements; `format` is what it says of the data, null
    // when the header is not a VBF header. The blocks follow.
    virtual void HeaderEnds(std::string_view header, const HeaderStatements& statements, const DataFormat* format) {
        (void)header, (void)statements, (void)format;
    }
    // A block's data starts, empty or not: Data follows for all of it that is not empty.
    virtual void BlockStarts(const BlockInFile& block) { (void)block; }
    // A block has passed whole, and what its trailer says (the computed CRC is not that of
    // data copied unread, nor of a reading without checksums). Anything but Ok refuses the
    // file with that status: the reading stops there.
    virtual Status BlockEnds(const BlockInFile& block, const TrailerCheck& trailer) {
        (void)block, (void)trailer;
        return Status::Ok;
    }
    // The next `length` bytes of `block`'s data, from `position` within it on. Anything but
    // Ok refuses the file with that status: the reading stops there.
    virtual Status Data(const BlockInFile& block, std::uint64_t position, const unsigned char* data,
                        std::size_t length) = 0;
    // May take the next `length` bytes of `block`'s data, from `position` on, straight from
    // `input` at `inputOffset`, without their being read; how many of them it took (fewer
    // where the input ends early, 0 where it took none). Offered only stored data that
    // nothing is to check (see ReadOptions).
    virtual std::uint64_t CopyUnread(const BlockInFile& block, std::uint64_t position, std::FILE* input,
                                     std::uint64_t inputOffset, std::uint64_t length) {
        (void)block, (void)position, (void)input, (void)inputOffset, (void)length;
        return 0;
    }
};

// No real container has a longer header.
inline constexpr std::uint64_t kLongestHeader = std::uint64_t{4} << 20;

// Where the header ends.
enum class HeaderEnd : std::uint8_t {
    // Right after the first line feed and "}" that at least one more byte follows: a header's
    // first line that starts with "}". A file whose only such "}" is its last byte has no
    // header (HeaderEndsFile).
    FirstLineStartingWithBrace,
    // Right after the "}" that closes the first block opened at the top level (`header {`),
    // braces counted outside quotes and comments (HeaderScanner). A header that opens none is
    // not found (HeaderNotFound); one whose braces never close, HeaderUnclosed.
    BracesClose,
};

struct ReadOptions {
    HeaderEnd headerEnd = HeaderEnd::FirstLineStartingWithBrace;
    // A header that runs longer is refused (HeaderTooLong) rather than read into memory
    // whole; UINT64_MAX: any.
    std::uint64_t longestHeader = kLongestHeader;
    // false: data_format_identifier is not read, and the data goes on as stored.
    bool decodes = true;
    // false: no CRC is computed: no trailer is checked, and there is no file checksum.
    bool checksums = true;
    // true: a header with a verification table has each block's decoded data hashed and the
    // table checked (ContainerRead::verification).
    bool verifiesTable = false;
    // Decoded data may not pass this in all.
    std::uint64_t decodedLimit = kDecodedDataLimit;
    // The memory a decoder may take for its window (an LZMA dictionary).
    std::uint64_t decoderMemoryLimit = kDecoderMemoryLimit;
    // 0: every byte is read and checked. Otherwise the input's length, within which stored
    // data of kCopyUnreadMinimum bytes or more is offered to the handler to copy unread; such a
    // block's trailer and the file checksum are then not checked.
    std::uint64_t copyUnreadWithin = 0;
};
inline constexpr std::uint64_t kCopyUnreadMinimum = std::uint64_t{1} << 20;

// A block whose data the file cuts: its declared length, and how much of it is there.
struct CutBlock {
    std::uint32_t address;
    std::uint32_t length;
    std::uint64_t present;
};

struct ContainerRead {
    // Ok, ReadFailed, EmptyFile, HeaderNotFound, HeaderTooLong, HeaderEndsFile, NotVbf,
    // BlockPastEnd, NoDataBlocks, or what the handler refused a block with.
    Status status = Status::Ok;
    std::error_code error;        // the system's reason, for ReadFailed
    std::string header;           // up to and with its terminator
    HeaderStatements statements;  // the header's, read once: everything asks these
    // The only "}" that could end the header is the file's last byte: HeaderEndsFile, or
    // NotVbf where the header lacks "vbf". No header ends, by the header rule.
    bool headerEndsFile = false;
    DataFormat format;            // read only when the header passed
    std::size_t blocks = 0;       // blocks whose data the file holds whole (and the handler took)
    std::optional<CutBlock> cutBlock;  // for BlockPastEnd: the block after those
    // Bytes after the last block, too few (8 at most) to be a block; when the file was read to
    // its end.
    std::size_t trailingBytes = 0;
    // Ok, CorruptCompressedData, DecodedTooLarge or DecoderNeedsMoreMemory, at `failedBlock`,
    // whose data was handed on up to there; the blocks after it are not decoded.
    Status decodeStatus = Status::Ok;
    std::size_t failedBlock = 0;
    // For DecoderNeedsMoreMemory: the memory the stream asked for, and the limit it passed.
    std::uint64_t decoderMemory = 0;
    std::uint64_t decoderMemoryLimit = 0;
    // The trailers that differ from their block's data, or that the file cuts, of the blocks
    // handed on.
    std::vector<TrailerCheck> trailerProblems;
    // When the file was read to its end, every byte of it.
    std::optional<FileChecksumCheck> fileChecksum;
    // The verification table checked, when the reading verifies one, the header has one and
    // every block was delivered and hashed.
    std::optional<VerificationCheck> verification;
    // The header has a table, but some data was copied unread, and went unhashed.
    bool verificationUnchecked = false;

    // Whether the handler received all of every block: nothing refused the file before the
    // checksums. What a handler made is the file's output only then.
    bool Delivered() const {
        return status == Status::Ok && format.status == Status::Ok && decodeStatus == Status::Ok;
    }
};

// Reads `input` to its end, or to the first refusal of the container's layout, and hands the
// data of each block to `handler` while nothing refused the file.
ContainerRead ReadContainer(const ContainerSource& input, BlockHandler& handler, const ReadOptions& options = {});

}  // namespace vbf
