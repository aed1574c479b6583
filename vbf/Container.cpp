/*
 * Finds where a container's header ends, checks its signature, then walks the blocks with
 * BlockCursor. It checks each block's data against the input's end and its masked placement
 * against the image capacity. ScanContainer stops at the first refusal; otherwise its count lets
 * ForEachBlock replay exactly the blocks that passed.
 */
#include "vbf/Container.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vbf {

namespace {

constexpr unsigned char kHeaderTerminator[2] = {0x0A, 0x7D};
constexpr std::string_view kSignature = "vbf";

}  // namespace

unsigned char CountMismatches(const unsigned char* a, const unsigned char* b, std::uint32_t count) {
    unsigned char mismatches = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        mismatches += a[i] != b[i];
    }
    return mismatches;
}

std::uint64_t FindHeaderEnd(const unsigned char* input, std::uint64_t inputLength) {
    if (inputLength < 3) {
        return 0;
    }
    // The brace must not be the file's last byte, so a line feed is a candidate only up to
    // three bytes before the end.
    const unsigned char* const lastCandidate = input + inputLength - 3;
    // memchr jumps to the next line feed, and a line feed not followed by a brace resumes the
    // search one byte later. For the five bytes a, b, line feed, brace, x, lastCandidate is offset
    // 2, the match is there and 4 is returned.
    for (const unsigned char* s = input; s <= lastCandidate; ++s) {
        s = static_cast<const unsigned char*>(std::memchr(s, kHeaderTerminator[0], lastCandidate - s + 1));
        if (!s) {
            return 0;
        }
        if (CountMismatches(s, kHeaderTerminator, 2) == 0) {
            return static_cast<std::uint64_t>(s - input) + 2;
        }
    }
    return 0;
}

bool HeaderHasSignature(const unsigned char* input, std::uint64_t headerEnd) {
    const auto* text = reinterpret_cast<const char*>(input);
    const void* nul = std::memchr(text, 0, headerEnd);
    // Only the text before the first NUL counts, so a signature after one is not found.
    const std::size_t searched = nul ? static_cast<const char*>(nul) - text : headerEnd;
    return std::string_view(text, searched).find(kSignature) != std::string_view::npos;
}

BlockRecord BlockCursor::Block() const {
    const unsigned char* const fields = input_ + offset_;
    const std::uint32_t length = ReadBE32(fields + 4);
    const std::uint64_t trailerOffset = offset_ + kBlockFieldsSize + length;
    // Clamps the trailer to what the input holds: a trailer at offset 19 of 20 bytes gives 1, and
    // one at or past the end gives 0.
    const std::uint64_t trailerLength = std::min(kTrailerSize, inputLength_ - std::min(inputLength_, trailerOffset));
    return {ReadBE32(fields), length, fields + kBlockFieldsSize, fields + kBlockFieldsSize + length,
            static_cast<std::size_t>(trailerLength), offset_};
}

bool BlockCursor::DataFits() const {
    return offset_ + kBlockFieldsSize + ReadBE32(input_ + offset_ + 4) <= inputLength_;
}

BlockScan ScanContainer(const unsigned char* input, std::uint64_t inputLength, std::uint64_t imageCapacity) {
    BlockScan scan;
    scan.headerEnd = FindHeaderEnd(input, inputLength);
    if (scan.headerEnd == 0) {
        scan.status = Status::HeaderNotFound;
        return scan;
    }
    if (!HeaderHasSignature(input, scan.headerEnd)) {
        scan.status = Status::NotVbf;
        return scan;
    }
    for (BlockCursor cursor(input, inputLength, scan.headerEnd); cursor.AtBlock(); cursor.Next()) {
        if (!cursor.DataFits()) {
            scan.status = Status::BlockPastEnd;
            return scan;
        }
        const BlockRecord block = cursor.Block();
        // Uses the masked address: address 0x80001000 with 0x100 bytes ends at 0x1100.
        const std::uint64_t end = ImageOffset(block.address) + block.length;
        if (end > imageCapacity) {
            scan.status = Status::BlockOutsideImage;
            return scan;
        }
        scan.imageLength = std::max(scan.imageLength, end);
        ++scan.count;
    }
    // A header followed by no block at all is refused here, since the loop above found nothing to
    // reject.
    if (scan.count == 0) {
        scan.status = Status::NoDataBlocks;
    }
    return scan;
}

}  // namespace vbf
