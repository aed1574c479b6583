/*
 * SetAsideHandler appends every block's data in file order to one anonymous temporary file, or to
 * a memory buffer when none could be opened. For each block it records the stored address, the
 * total length and where its data starts in what was kept. WriteInOrder takes the parts that
 * PartsOfBlocks returns for those blocks and reads each part back from those offsets into the
 * writer.
 */
#include "vbf/handlers/SetAsideHandler.h"

#include <algorithm>
#include <cstdio>

namespace vbf {

SetAsideHandler::SetAsideHandler(bool realAddresses) : realAddresses_(realAddresses) {
    std::error_code noFile;
    // A failure to open is not kept: file_ stays empty and Data keeps the data in memory instead.
    file_.reset(platform::OpenTemporaryFile(noFile));
}

void SetAsideHandler::BlockStarts(const BlockInFile& block) {
    blocks_.push_back({block.address, nullptr, 0, nullptr});
    // blocks_ and offsets_ grow together, one entry per block, so part.block indexes both.
    offsets_.push_back(kept_);
}

Status SetAsideHandler::Data(const BlockInFile&, std::uint64_t, const unsigned char* data, std::size_t length) {
    // Data always returns Ok. A failed write is kept in error_ for WriteInOrder, and later data
    // skips the file while lengths still grow.
    blocks_.back().length += length;
    kept_ += length;
    if (!file_) {
        held_.insert(held_.end(), data, data + length);
    } else if (!error_ && std::fwrite(data, 1, length, file_.get()) != length) {
        error_ = platform::LastError();
    }
    return Status::Ok;
}

std::error_code SetAsideHandler::WriteInOrder(BlockWriter& writer) {
    if (error_) {
        return error_;
    }
    for (const BlockPart& part : PartsOfBlocks(realAddresses_ ? blocks_ : BlocksAtImageOffsets(blocks_))) {
        if (const std::error_code error = WritePart(part, writer)) {
            return error;
        }
    }
    return {};
}

std::error_code SetAsideHandler::WritePart(const BlockPart& part, BlockWriter& writer) {
    // Example: blocks of 0x40 and 0x20 bytes start at 0 and 0x40, so offset 8 of the second block
    // is byte 0x48 of what was kept.
    const std::uint64_t kept = offsets_[part.block] + part.offset;
    if (!file_) {
        const unsigned char* const data = held_.data() + kept;
        writer.Write({part.address, data, part.length, held_.data() + held_.size()});
        return {};
    }
    if (const std::error_code error = platform::SeekTo(file_.get(), kept)) {
        return error;
    }
    // Parts are read back through one 512 KiB buffer, made on first need and reused for every
    // part.
    constexpr std::size_t kChunk = std::size_t{1} << 19;
    if (!chunk_) chunk_.reset(new unsigned char[kChunk]);
    for (std::uint64_t done = 0; done < part.length;) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, part.length - done));
        if (std::fread(chunk_.get(), 1, size, file_.get()) != size) {
            // A short read with no stream error is reported as an I/O error.
            return std::ferror(file_.get()) ? platform::LastError() : std::make_error_code(std::errc::io_error);
        }
        writer.Write({part.address + done, chunk_.get(), size, chunk_.get() + size});
        done += size;
    }
    return {};
}

}  // namespace vbf
