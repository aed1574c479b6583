#pragma once
// The end of a conversion: one writer per kind of output. A writer receives the blocks of
// a checked container in file order and makes its output only when committed; a writer
// destroyed without a successful Commit leaves every file as it was.
#include <cstdint>
#include <system_error>

#include "Container.h"

namespace vbf {

class BlockWriter {
public:
    virtual ~BlockWriter() = default;
    virtual void Write(const BlockRecord& block) = 0;
    virtual std::error_code Commit() = 0;
};

// Hands the blocks of `input`, a container that ScanContainer accepted as `scan`, to `writer`
// in file order.
inline void WriteBlocks(const unsigned char* input, std::uint64_t inputLength, const BlockScan& scan,
                        BlockWriter& writer) {
    ForEachBlock(input, inputLength, scan, [&writer](const BlockRecord& block) { writer.Write(block); });
}

}  // namespace vbf
