#pragma once
// A binary at real addresses: the data from the lowest address held to the highest, with a
// fill byte wherever no block lies (0xFF is erased flash). Data past 0xFFFFFFFF is held like
// any other: the file has no addresses that could not hold it.
#include <cstdint>

#include "vbf/writers/BlockWriter.h"
#include "vbf/writers/OutputFile.h"
#include "vbf/writers/SinkBuffer.h"
#include "vbf/Status.h"

namespace vbf {

class BinaryWriter : public BlockWriter {
public:
    // The longest binary written: gaps of gigabytes are not worth a file, and the formats
    // with addresses hold such data in its real size.
    static constexpr std::uint64_t kMaxSpan = std::uint64_t{1} << 30;

    // Ok, or SpanTooLarge when data from `start` (its lowest address) to `end` (where it
    // ends) spans more than kMaxSpan.
    static Status Check(std::uint64_t start, std::uint64_t end);

    // The file holds [start, end), which Check passed.
    BinaryWriter(ByteSink& sink, std::uint64_t start, std::uint64_t end, unsigned char fill);

    // Data in address order, none overlapping (blocks that come so, or PartsOfBlocks'
    // parts), within [start, end).
    void Write(const DataBlock& data) override;
    // Fills up to the end and commits the sink; the first failure of any write, if any.
    std::error_code Commit() override;

private:
    void FillUpTo(std::uint64_t address);

    SinkBuffer out_;
    std::uint64_t written_;  // the address that the next byte of the file stands for
    const std::uint64_t end_;
    const unsigned char fill_;
};

}  // namespace vbf
