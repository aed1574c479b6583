#include "convert/VbfImage.h"

#include "toolkit/Application.h"
#include "vbf/ImagePlacer.h"
#include "convert/Messages.h"

BlockList BlockTable;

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

}  // namespace

unsigned char VbfToImage(const unsigned char* input, uint32_t inputLength, unsigned char* image,
                         uint32_t& imageSize) {
    const vbf::BlockScan scan = vbf::ScanContainer(input, inputLength, imageSize);
    if (scan.status != vbf::Status::Ok) {
        return Refuse(scan.status);
    }
    // Exactly as long as needed: with many small blocks the table outweighs the image.
    // Sized first and filled by index, since appending keeps the table's end in memory
    // through the loop.
    BlockList table;
    table.reserve(scan.count);
    table.resize(scan.count);
    vbf::ImagePlacer placer(image, scan.imageLength);
    size_t i = 0;
    vbf::ForEachBlock(input, inputLength, scan, [&](const vbf::BlockRecord& block) {
        placer.Place(vbf::ImageOffset(block.address), block.data, block.length, input + inputLength);
        table[i++] = {block.address, block.length, block.data};
    });
    BlockTable = std::move(table);
    imageSize = static_cast<uint32_t>(scan.imageLength);
    return kImageBuilt;
}
