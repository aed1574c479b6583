#pragma once
// The blocks' data set aside in a temporary file as it passes (in memory where the system
// gives none), with each block's place, so that the memory they make can be written in
// address order afterwards, whatever the blocks' order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <system_error>
#include <vector>

#include "vbf/Status.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/platform/FileSystem.h"
#include "vbf/writers/BlockWriter.h"
#include "vbf/writers/MemoryMap.h"

namespace vbf {

class SetAsideHandler : public BlockHandler {
public:
    // `realAddresses` false: the memory is written at the blocks' image offsets.
    explicit SetAsideHandler(bool realAddresses);

    void BlockStarts(const BlockInFile& block) override;
    Status Data(const BlockInFile& block, std::uint64_t position, const unsigned char* data,
                std::size_t length) override;

    // Every block at its stored address with the length of its data (the data itself not
    // here), in file order.
    const std::vector<DataBlock>& Blocks() const { return blocks_; }
    // Hands `writer` the memory that the blocks make, in address order, the later block
    // winning where blocks overlap; the first failure to keep the data aside or to read it
    // back, if any.
    std::error_code WriteInOrder(BlockWriter& writer);

private:
    // The part of the data kept that `part` is, handed to `writer`.
    std::error_code WritePart(const BlockPart& part, BlockWriter& writer);

    const bool realAddresses_;
    std::error_code error_;      // the first failure to keep the data in file_
    platform::OpenedFile file_;
    std::vector<unsigned char> held_;  // the data, where file_ could not be made
    std::unique_ptr<unsigned char[]> chunk_;  // what is read back from file_
    std::vector<DataBlock> blocks_;
    std::vector<std::uint64_t> offsets_;  // where each block's data starts in the file
    std::uint64_t kept_ = 0;
};

}  // namespace vbf
