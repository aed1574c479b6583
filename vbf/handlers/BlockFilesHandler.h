#pragma once
// Each block's data into a file of its own as it passes, and where the blocks lie.
#include <cstddef>
#include <cstdint>

#include "vbf/Status.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/handlers/DataShape.h"
#include "vbf/writers/SplitWriter.h"

namespace vbf {

class BlockFilesHandler : public BlockHandler {
public:
    // `check`: as ShapeWatcher's LimitTo.
    BlockFilesHandler(SplitWriter& writer, SpanCheck check) : writer_(writer) { shape_.LimitTo(check); }

    void BlockStarts(const BlockInFile& block) override { writer_.Begin(block.address); }
    Status Data(const BlockInFile& block, std::uint64_t position, const unsigned char* data,
                std::size_t length) override {
        const Status status = shape_.Data(block, position, data, length);
        if (status == Status::Ok) writer_.Append(data, length);
        return status;
    }

    const DataShape& Shape() const { return shape_.Shape(); }

private:
    SplitWriter& writer_;
    ShapeWatcher shape_{/*realAddresses=*/true};
};

}  // namespace vbf
