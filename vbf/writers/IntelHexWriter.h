#pragma once
// Intel HEX with 32-bit addresses: an extended linear address record (type 04) before the
// first data record and wherever the upper 16 address bits change, data records (00) that
// never cross a 64 KiB boundary, and the end of file record (01). Upper-case digits, each
// line ending in a line feed alone.
#include <cstdint>

#include "vbf/writers/BlockWriter.h"
#include "vbf/writers/OutputFile.h"
#include "vbf/writers/SinkBuffer.h"
#include "vbf/Status.h"
#include "vbf/writers/TextRecords.h"

namespace vbf {

class IntelHexWriter : public BlockWriter {
public:
    static constexpr unsigned kDefaultLineBytes = 16;
    static constexpr unsigned kMaxLineBytes = 255;

    // Ok, or AddressTooHigh when the data ends (`end`) past 0xFFFFFFFF: that data has no
    // address here.
    static Status Check(std::uint64_t end) { return CheckAddresses(end); }

    // `lineBytes`: data bytes per record, 1 to kMaxLineBytes.
    explicit IntelHexWriter(ByteSink& sink, unsigned lineBytes = kDefaultLineBytes);
    IntelHexWriter(const IntelHexWriter&) = delete;  // the cutter calls back into this one
    IntelHexWriter& operator=(const IntelHexWriter&) = delete;

    // Data in address order, none overlapping (blocks that come so, or PartsOfBlocks'
    // parts), that Check passed.
    void Write(const DataBlock& data) override;
    // Ends the file and commits the sink; the first failure of any write, if any.
    std::error_code Commit() override;

private:
    void PutData(std::uint64_t address, const unsigned char* data, std::uint64_t length);
    void PutRecord(unsigned type, unsigned address, const unsigned char* data, std::uint64_t length);

    SinkBuffer out_;
    RecordCutter cutter_;
    // The upper 16 address bits that the last type 04 record set; none at first.
    std::uint64_t upper_ = ~std::uint64_t{0};
};

}  // namespace vbf
