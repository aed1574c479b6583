/*
 * PlacingHandler places, checks and notes each piece as ShapeWatcher does. It then hands the piece
 * to an address-ordered BlockWriter while one is held, and otherwise to a PositionedImage at its
 * offset from a base. The writer is let go once the blocks stop coming in order and apart. The
 * image is let go at the first piece outside the base to base plus limit. Either sets the
 * misplaced flag.
 */
#include "vbf/handlers/PlacingHandler.h"

namespace vbf {

void PlacingHandler::WriteTo(PositionedImage& image, std::optional<std::uint64_t> base, std::uint64_t limit) {
    image_ = &image;
    // An empty base is fixed later, by the first piece that reaches ImageOffset.
    base_ = base;
    limit_ = limit;
}

void PlacingHandler::Passed(const BlockInFile& block, std::uint64_t position, std::uint64_t address,
                            std::uint64_t length) {
    Note(block, position, address, length);
    // A writer let go is never taken back: from then on Data hands later pieces to the image.
    if (writer_ && !Shape().InOrderApart()) {
        misplaced_ = true;
        writer_ = nullptr;
    }
}

std::optional<std::uint64_t> PlacingHandler::ImageOffset(std::uint64_t address, std::uint64_t length) {
    if (!image_) {
        return std::nullopt;
    }
    if (!base_) {
        base_ = address;
    }
    // Example: with base 0x1000 and limit 0x100, 0x10 bytes at 0x10F8 end 0x108 past the base and
    // are refused, and a piece at 0x0FFF lies below it.
    if (address < *base_ || address + length - *base_ > limit_) {
        misplaced_ = true;
        image_ = nullptr;  // what it holds is not the output: it is not worth writing on
        return std::nullopt;
    }
    return address - *base_;
}

Status PlacingHandler::Data(const BlockInFile& block, std::uint64_t position, const unsigned char* data,
                            std::size_t length) {
    const std::uint64_t address = PlaceOf(block, position);
    const Status refusal = Refusal(address, length);
    Passed(block, position, address, length);  // the shape tells why it is refused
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
    const std::uint64_t address = PlaceOf(block, position);
    if (Refusal(address, length) != Status::Ok) {
        return 0;  // read, to be refused
    }
    const auto offset = ImageOffset(address, length);
    const std::uint64_t copied = offset ? image_->CopyUnread(*offset, input, inputOffset, length) : 0;
    // A return of 0 notes nothing, so the shape changes only by the bytes actually copied.
    if (copied > 0) {
        Passed(block, position, address, copied);
    }
    return copied;
}

}  // namespace vbf
