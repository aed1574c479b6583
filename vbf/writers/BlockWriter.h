#pragma once
// The end of a conversion: one writer per kind of output. A writer receives data blocks and
// makes its output only when committed; a writer destroyed without a successful Commit
// leaves every file as it was.
#include <cstdint>
#include <system_error>

#include "vbf/format/Container.h"

namespace vbf {

// Data at its address, as the ECU receives it: stored, or decoded. Addresses are 32-bit, but
// data may run past 0xFFFFFFFF, and the part of it that a later block leaves uncovered then
// starts there (see MemoryMap.h).
struct DataBlock {
    std::uint64_t address;
    const unsigned char* data;
    std::uint64_t length;
    // The end of the buffer that holds the data: bytes up to it may be read (and ignored)
    // by a writer that copies whole words.
    const unsigned char* bufferEnd;
};

class BlockWriter {
public:
    virtual ~BlockWriter() = default;
    virtual void Write(const DataBlock& block) = 0;
    virtual std::error_code Commit() = 0;
};

}  // namespace vbf
