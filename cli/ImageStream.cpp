#include "ImageStream.h"

#include <filesystem>
#include <memory>

#include "Container.h"
#include "FileSystem.h"

namespace {

// Each block's image offset and data length, in file order.
class BlockExtents : public vbf::BlockDataSink {
public:
    void Data(const vbf::StreamedBlock& block, std::uint64_t, const unsigned char*, std::size_t length) override {
        blocks_.resize(std::max(blocks_.size(), block.index + 1), vbf::DataBlock{0, nullptr, 0, nullptr});
        vbf::DataBlock& extent = blocks_[block.index];
        extent.address = block.address & vbf::kImageAddressMask;
        extent.length += length;
    }
    std::vector<vbf::DataBlock> Take(std::size_t count) {
        blocks_.resize(count, vbf::DataBlock{0, nullptr, 0, nullptr});
        return std::move(blocks_);
    }

private:
    std::vector<vbf::DataBlock> blocks_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::uint64_t ImageSink::Place(const vbf::StreamedBlock& block, std::uint64_t position, std::uint64_t length) {
    const std::uint64_t offset = (block.address & vbf::kImageAddressMask) + position;
    if (position == 0 && offset < end_) {
        inOrderApart_ = false;
    }
    end_ = offset + length;
    return offset;
}

void ImageSink::Data(const vbf::StreamedBlock& block, std::uint64_t position, const unsigned char* data,
                     std::size_t length) {
    const std::uint64_t offset = Place(block, position, length);
    if (image_) {
        image_->Write(offset, data, length);
    }
}

bool ImageSink::CopyUnread(const vbf::StreamedBlock& block, std::uint64_t position, std::FILE* input,
                           std::uint64_t inputOffset, std::uint64_t length) {
    const std::uint64_t offset = (block.address & vbf::kImageAddressMask) + position;
    if (!image_ || !image_->CopyUnread(offset, input, inputOffset, length)) {
        return false;
    }
    Place(block, position, length);
    return true;
}

std::vector<vbf::DataBlock> ImageBlocksOf(const std::string& file) {
    std::error_code error;
    const std::unique_ptr<std::FILE, FileCloser> input(
        vbf::platform::OpenForReading(std::filesystem::u8path(file), error));
    if (!input) {
        return {};
    }
    BlockExtents extents;
    const vbf::StreamedContainer stream = vbf::StreamContainer(input.get(), extents);
    return extents.Take(stream.blocks);
}
