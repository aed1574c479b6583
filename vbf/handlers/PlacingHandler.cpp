#include "vbf/handlers/PlacingHandler.h"

#include <memory>

#include "vbf/writers/MemoryMap.h"

namespace vbf {

void PlacingHandler::WriteTo(PositionedImage& image, std::optional<std::uint64_t> base, std::uint64_t limit) {
    image_ = &image;
    base_ = base;
    limit_ = limit;
}

void PlacingHandler::Note(const BlockInFile& block, std::uint64_t position, std::uint64_t address,
                       std::uint64_t length) {
    shape_.Note(address, length, position == 0);
    if (writer_ && !shape_.InOrderApart()) {
        misplaced_ = true;
        writer_ = nullptr;
    }
    if (extents_) {
        extents_->resize(std::max(extents_->size(), block.index + 1));
        Extent& extent = (*extents_)[block.index];
        extent.address = block.address;
        extent.length += length;
    }
}

std::optional<std::uint64_t> PlacingHandler::ImageOffset(std::uint64_t address, std::uint64_t length) {
    if (!image_) {
        return std::nullopt;
    }
    if (!base_) {
        base_ = address;
    }
    if (address < *base_ || address + length - *base_ > limit_) {
        misplaced_ = true;
        image_ = nullptr;  // what it holds is not the output: it is not worth writing on
        return std::nullopt;
    }
    return address - *base_;
}

Status PlacingHandler::Refusal(std::uint64_t address, std::uint64_t length) const {
    if (!check_) {
        return Status::Ok;
    }
    return check_(shape_.StartWith(address), shape_.EndWith(address, length));
}

// The flat image ends where the last block in it ends, an empty one included; at real
// addresses the data alone says where an output ends.
void PlacingHandler::BlockStarts(const BlockInFile& block) {
    if (!realAddresses_) {
        shape_.NoteReach(vbf::ImageOffset(block.address));
    }
}

Status PlacingHandler::Data(const BlockInFile& block, std::uint64_t position, const unsigned char* data,
                            std::size_t length) {
    const std::uint64_t address = BlockAddress(block, realAddresses_) + position;
    const Status refusal = Refusal(address, length);
    Note(block, position, address, length);  // the shape tells why it is refused
    if (refusal != Status::Ok) {
        return refusal;
    }
    if (writer_) {
        writer_->Write({address, data, length, data + length});
    } else if (const auto offset = ImageOffset(address, length)) {
        image_->Write(*offset, data, length);
    }
    return Status::Ok;
}

std::uint64_t PlacingHandler::CopyUnread(const BlockInFile& block, std::uint64_t position, std::FILE* input,
                                      std::uint64_t inputOffset, std::uint64_t length) {
    const std::uint64_t address = BlockAddress(block, realAddresses_) + position;
    if (Refusal(address, length) != Status::Ok) {
        return 0;  // read, to be refused
    }
    const auto offset = ImageOffset(address, length);
    const std::uint64_t copied = offset ? image_->CopyUnread(*offset, input, inputOffset, length) : 0;
    if (copied > 0) {
        Note(block, position, address, copied);
    }
    return copied;
}

SetAsideHandler::SetAsideHandler(bool realAddresses) : realAddresses_(realAddresses) {
    std::error_code noFile;
    file_.reset(platform::OpenTemporaryFile(noFile));
}

void SetAsideHandler::BlockStarts(const BlockInFile& block) {
    blocks_.push_back({block.address, nullptr, 0, nullptr});
    offsets_.push_back(kept_);
}

Status SetAsideHandler::Data(const BlockInFile&, std::uint64_t, const unsigned char* data, std::size_t length) {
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
    for (const BlockPart& part : PartsOfBlocks(realAddresses_ ? blocks_ : PlacedInImage(blocks_))) {
        if (const std::error_code error = WritePart(part, writer)) {
            return error;
        }
    }
    return {};
}

std::error_code SetAsideHandler::WritePart(const BlockPart& part, BlockWriter& writer) {
    const std::uint64_t kept = offsets_[part.block] + part.offset;
    if (!file_) {
        const unsigned char* const data = held_.data() + kept;
        writer.Write({part.address, data, part.length, held_.data() + held_.size()});
        return {};
    }
    if (const std::error_code error = platform::SeekTo(file_.get(), kept)) {
        return error;
    }
    constexpr std::size_t kChunk = std::size_t{1} << 19;
    if (!chunk_) chunk_.reset(new unsigned char[kChunk]);
    for (std::uint64_t done = 0; done < part.length;) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, part.length - done));
        if (std::fread(chunk_.get(), 1, size, file_.get()) != size) {
            return std::ferror(file_.get()) ? platform::LastError() : std::make_error_code(std::errc::io_error);
        }
        writer.Write({part.address + done, chunk_.get(), size, chunk_.get() + size});
        done += size;
    }
    return {};
}

std::optional<std::vector<DataBlock>> BlocksOf(const ContainerSource& input, const ContainerRead& first,
                                               const ReadOptions& reading) {
    if (input.Rewind()) {
        return std::nullopt;
    }
    std::deque<Extent> extents;
    PlacingHandler places(/*realAddresses=*/true, &extents);
    const ContainerRead stream = ReadContainer(input, places, reading);
    if (stream.status != first.status || stream.blocks != first.blocks || stream.decodeStatus != first.decodeStatus) {
        return std::nullopt;  // the file changed or could not be read
    }
    return AllBlocks(extents, stream.blocks);
}

std::vector<DataBlock> AllBlocks(const std::deque<Extent>& extents, std::size_t blocks) {
    std::vector<DataBlock> all(blocks, DataBlock{0, nullptr, 0, nullptr});
    for (std::size_t i = 0; i < extents.size() && i < blocks; ++i) {
        all[i].address = extents[i].address;
        all[i].length = extents[i].length;
    }
    return all;
}

}  // namespace vbf
