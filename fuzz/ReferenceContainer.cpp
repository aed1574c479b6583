/*
 * Reads a container apart from the library reader. It finds the end of the header, checks that the
 * header mentions vbf, walks the blocks by their big-endian address and length fields, and reads
 * the data format from the header. It then decodes each block with the reference decoders under
 * one shared decoded-size limit. For each block it records the 2-byte trailer and a CRC-16, and
 * for the file a CRC-32 of everything after the header. The first failure sets status and, in most
 * cases, ends the reading early.
 */
#include "fuzz/ReferenceContainer.h"

#include <cstring>
#include <string_view>

#include "vbf/format/Checksums.h"
#include "vbf/format/Container.h"
#include "vbf/format/DataFormatField.h"
#include "vbf/codecs/Decoders.h"
#include "fuzz/ReferenceDecoders.h"
#include "vbf/format/HeaderFields.h"

namespace {

// Just after the first "\n}" that a byte follows; 0 where there is none.
std::size_t HeaderEnd(const unsigned char* input, std::size_t length) {
    // A byte must follow the brace: "\n}x" gives 2, while "\n}" alone gives 0.
    for (std::size_t i = 0; i + 2 < length; ++i) {
        if (input[i] == '\n' && input[i + 1] == '}') return i + 2;
    }
    return 0;
}

bool SaysVbf(const unsigned char* input, std::size_t headerEnd) {
    std::string_view text(reinterpret_cast<const char*>(input), headerEnd);
    // Only the text before the first NUL is searched.
    text = text.substr(0, text.find('\0'));
    return text.find("vbf") != std::string_view::npos;
}

}  // namespace

std::vector<vbf::DataBlock> ReferenceContainer::DataBlocks(bool inImage) const {
    std::vector<vbf::DataBlock> placed;
    for (const ReferenceBlock& block : blocks) {
        // In an image only the low 24 bits are kept, so 0x80012345 becomes 0x012345.
        const std::uint64_t address = inImage ? block.address & 0x00FFFFFFu : block.address;
        placed.push_back({address, block.data.data(), block.data.size(), block.data.data() + block.data.size()});
    }
    return placed;
}

ReferenceContainer ReadReference(const unsigned char* input, std::size_t length, std::uint64_t decodedLimit) {
    ReferenceContainer found;
    found.headerEnd = HeaderEnd(input, length);
    if (found.headerEnd == 0) {
        found.status = vbf::Status::HeaderNotFound;
        return found;
    }
    if (!SaysVbf(input, found.headerEnd)) {
        found.status = vbf::Status::NotVbf;
        return found;
    }
    const std::string_view header(reinterpret_cast<const char*>(input), found.headerEnd);
    // Where the blocks begin: each has its two fields and at least one byte more.
    std::vector<std::size_t> starts;
    std::size_t at = found.headerEnd;
    // Each block is a 4-byte address, a 4-byte length, the data and a 2-byte trailer, so the next
    // block starts 10 + length bytes further on.
    for (; at + 8 < length; at += std::size_t{10} + vbf::ReadBE32(input + at + 4)) {
        // A block whose data runs past the end sets BlockPastEnd and is not counted.
        if (at + 8 + std::uint64_t{vbf::ReadBE32(input + at + 4)} > length) {
            found.status = vbf::Status::BlockPastEnd;
            break;
        }
        starts.push_back(at);
        // A block whose trailer is cut short is kept, but nothing after it is read.
        if (at + 10 + std::uint64_t{vbf::ReadBE32(input + at + 4)} > length) break;
    }
    found.blocksWhole = starts.size();
    if (found.status == vbf::Status::Ok && starts.empty()) {
        found.status = vbf::Status::NoDataBlocks;
        return found;
    }
    found.format = vbf::ReadDataFormat(vbf::HeaderStatements(vbf::ReadStatements(header)));
    // After BlockPastEnd the data format is still filled in before returning.
    if (found.status != vbf::Status::Ok) return found;
    if (found.format.status != vbf::Status::Ok) {
        found.status = found.format.status;
        return found;
    }
    const vbf::Compression compression = found.format.compression;
    std::uint64_t decoded = 0;
    for (const std::size_t start : starts) {
        const std::uint32_t stored = vbf::ReadBE32(input + start + 4);
        const unsigned char* const data = input + start + 8;
        ReferenceBlock block{vbf::ReadBE32(input + start), {}, 0, 0, 0};
        if (compression == vbf::Compression::Stored) {
            block.data.assign(data, data + stored);
        } else {
            ReferenceDecoding decoding =
                compression == vbf::Compression::Lzss
                    ? ReferenceLzss(data, stored, decodedLimit - decoded)
                    : ReferenceLzma(data, stored, decodedLimit - decoded, vbf::kDecoderMemoryLimit);
            if (decoding.passed || decoding.status != vbf::Status::Ok) {
                found.status = decoding.passed ? vbf::Status::DecodedTooLarge : decoding.status;
                // The index of the failing block equals the number of blocks already decoded.
                found.failedBlock = found.blocks.size();
                return found;
            }
            block.data = std::move(decoding.data);
        }
        decoded += block.data.size();
        const std::size_t trailerAt = start + 8 + stored;
        // When the file ends early the trailer may have 0 or 1 bytes; its value is read only when
        // both are present.
        block.trailerLength = std::min<std::size_t>(2, length - trailerAt);
        if (block.trailerLength == 2) block.trailer = static_cast<std::uint16_t>(input[trailerAt] << 8 | input[trailerAt + 1]);
        block.computed = vbf::Crc16CcittFalse(block.data.data(), block.data.size());
        found.blocks.push_back(std::move(block));
    }
    found.fileChecksumWritten = vbf::FindHeaderField(header, "file_checksum");
    found.fileChecksumComputed = vbf::Crc32(input + found.headerEnd, length - found.headerEnd);
    return found;
}
