#include "convert/VbfImage.h"

#include <algorithm>

#include "convert/ImagePlacer.h"
#include "convert/Messages.h"
#include "toolkit/Application.h"
#include "vbf/format/ContainerReader.h"

namespace {

// The code and the message of each refusal.
unsigned char Refuse(vbf::Status status) {
    using namespace Messages;
    struct Refusal {
        unsigned char code;
        const char* text;
        const char* caption;
    };
    const auto refusal = [status]() -> Refusal {
        switch (status) {
        case vbf::Status::EmptyFile:
        case vbf::Status::HeaderNotFound: return {kHeaderNotFoundStatus, kHeaderNotFound, kCaptionError};
        case vbf::Status::NotVbf: return {kNotVbfStatus, kNotVbf, kCaptionError};
        case vbf::Status::NoDataBlocks: return {kNoDataBlocksStatus, kNoDataBlocks, kCaptionErrorRu};
        case vbf::Status::BlockPastEnd: return {kBlockPastEndStatus, kBlockPastEnd, kCaptionError};
        default: return {kBlockOutsideImageStatus, kBlockOutsideImage, kCaptionError};
        }
    }();
    Application->MessageBox(refusal.text, refusal.caption, 0);
    return refusal.code;
}

// The file is read as it stands: its header up to its first line that starts with "}",
// however long, and every block's data as stored, unchecked.
vbf::ReadOptions AsStored() {
    vbf::ReadOptions reading;
    reading.longestHeader = UINT64_MAX;
    reading.decodes = false;
    reading.checksums = false;
    return reading;
}

// The first reading: every block within the image's capacity, counted, and where the image
// ends (an empty block's place included).
class BlockCheck : public vbf::BlockHandler {
public:
    explicit BlockCheck(uint64_t capacity) : capacity_(capacity) {}

    vbf::Status Data(const vbf::BlockInFile&, uint64_t, const unsigned char*, size_t) override {
        return vbf::Status::Ok;
    }
    vbf::Status BlockEnds(const vbf::BlockInFile& block, const vbf::TrailerCheck&) override {
        const uint64_t end = vbf::ImageOffset(block.address) + block.length;
        if (end > capacity_) {
            return vbf::Status::BlockOutsideImage;
        }
        imageLength_ = std::max(imageLength_, end);
        return vbf::Status::Ok;
    }

    uint64_t ImageLength() const { return imageLength_; }

private:
    const uint64_t capacity_;
    uint64_t imageLength_ = 0;
};

// The second: each block into the image, in file order.
class BlockPlacing : public vbf::BlockHandler {
public:
    BlockPlacing(const unsigned char* input, uint32_t inputLength, unsigned char* image, uint64_t imageLength)
        : input_(input), inputEnd_(input + inputLength), placer_(image, imageLength) {}

    // An empty block is placed too: the placer zeroes the image up to where it lies.
    void BlockStarts(const vbf::BlockInFile& block) override {
        if (block.length == 0) {
            placer_.Place(vbf::ImageOffset(block.address), DataOf(block), 0, inputEnd_);
        }
    }
    vbf::Status Data(const vbf::BlockInFile& block, uint64_t position, const unsigned char* data,
                     size_t length) override {
        placer_.Place(vbf::ImageOffset(block.address) + position, data, length, inputEnd_);
        return vbf::Status::Ok;
    }

private:
    const unsigned char* DataOf(const vbf::BlockInFile& block) const {
        return input_ + block.fileOffset + vbf::kBlockFieldsSize;
    }

    const unsigned char* const input_;
    const unsigned char* const inputEnd_;
    ImagePlacer placer_;
};

}  // namespace

unsigned char VbfToImage(const unsigned char* input, uint32_t inputLength, unsigned char* image,
                         uint32_t& imageSize) {
    // Every check first: a refused file leaves the image as it was.
    BlockCheck check(imageSize);
    const vbf::ContainerRead scan = vbf::ReadContainer({input, inputLength}, check, AsStored());
    if (scan.status != vbf::Status::Ok) {
        return Refuse(scan.headerEndsFile ? vbf::Status::HeaderNotFound : scan.status);
    }
    BlockPlacing placing(input, inputLength, image, check.ImageLength());
    vbf::ReadContainer({input, inputLength}, placing, AsStored());
    imageSize = static_cast<uint32_t>(check.ImageLength());
    return kImageBuilt;
}

