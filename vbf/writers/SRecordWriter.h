#pragma once
// Motorola S-records: an S0 header record with a text, data records of one type for the
// whole file, the shortest that holds its highest address (S1: 16 bits, S2: 24, S3: 32), a
// count of the data records (S5, or S6 when there are more than 65,535; none past 16,777,215,
// since the count is optional and no count record holds more), and the terminator that
// matches the data records (S9, S8, S7) with address 0. Upper-case digits, each line ending in
// a line feed alone.
#include <cstdint>
#include <string_view>

#include "vbf/writers/BlockWriter.h"
#include "vbf/writers/OutputFile.h"
#include "vbf/writers/SinkBuffer.h"
#include "vbf/Status.h"
#include "vbf/writers/TextRecords.h"

namespace vbf {

class SRecordWriter : public BlockWriter {
public:
    static constexpr unsigned kDefaultLineBytes = 32;
    static constexpr unsigned kMaxLineBytes = 250;
    // What the header record holds of a longer text.
    static constexpr std::size_t kMaxHeaderLength = 252;

    // Ok, or AddressTooHigh when the data ends (`end`) past 0xFFFFFFFF: that data has no
    // address here.
    static Status Check(std::uint64_t end) { return CheckAddresses(end); }

    // `header`: the text of the S0 record (the base name), cut to kMaxHeaderLength bytes;
    // `end`: where the data ends, which picks the data records' type;
    // `lineBytes`: data bytes per record, 1 to kMaxLineBytes.
    SRecordWriter(ByteSink& sink, std::string_view header, std::uint64_t end, unsigned lineBytes = kDefaultLineBytes);
    SRecordWriter(const SRecordWriter&) = delete;  // the cutter calls back into this one
    SRecordWriter& operator=(const SRecordWriter&) = delete;

    // Data in address order, none overlapping (blocks that come so, or PartsOfBlocks'
    // parts), that ends at or before the end given.
    void Write(const DataBlock& data) override;
    // Writes the count and the terminator and commits the sink; the first failure of any
    // write, if any.
    std::error_code Commit() override;

private:
    // A type of data record, and the terminator that goes with it.
    struct DataType {
        char record;
        unsigned addressBytes;
        char terminator;
    };
    static DataType TypeFor(std::uint64_t end);

    void PutRecord(char type, std::uint64_t address, unsigned addressBytes, const unsigned char* data,
                   std::uint64_t length);

    SinkBuffer out_;
    RecordCutter cutter_;
    const DataType type_;
    std::uint64_t dataRecords_ = 0;
};

}  // namespace vbf
