/*
 * Turns blocks into S-records through a SinkBuffer. The constructor writes the S0 header at once.
 * Write hands blocks to the RecordCutter, whose callback formats each data record in the type
 * chosen from the end and counts it. Commit flushes the cutter so that its last partial record
 * comes before the count record and the terminator, then commits the buffer.
 */
#include "vbf/writers/SRecordWriter.h"

namespace vbf {

namespace {

// "S", the type, then count, address, data and checksum as digit pairs, then a line feed.
constexpr std::size_t kLongestRecord = 2 + 2 * (1 + 4 + RecordCutter::kMaxLength + 1) + 1;
// The data records' addresses cannot pass the 32-bit space, whatever the type.
constexpr std::uint64_t kNoBoundary = std::uint64_t{1} << 32;
constexpr std::uint64_t kMaxS5Count = 0xFFFF;
constexpr std::uint64_t kMaxS6Count = 0xFFFFFF;

}  // namespace

SRecordWriter::DataType SRecordWriter::TypeFor(std::uint64_t end) {
    static constexpr DataType kS1{'1', 2, '9'};
    static constexpr DataType kS2{'2', 3, '8'};
    static constexpr DataType kS3{'3', 4, '7'};
    // The highest address is end minus one, so end 0x10000 still fits S1 (highest 0xFFFF) while
    // 0x10001 needs S2; end 0 stays 0 rather than wrapping.
    const std::uint64_t highest = end == 0 ? 0 : end - 1;
    return highest <= 0xFFFF ? kS1 : highest <= 0xFFFFFF ? kS2 : kS3;
}

SRecordWriter::SRecordWriter(ByteSink& sink, std::string_view header, std::uint64_t end, unsigned lineBytes)
    : out_(sink),
      cutter_(lineBytes, kNoBoundary,
              [this](std::uint64_t address, const unsigned char* data, std::uint64_t length) {
                  PutRecord(type_.record, address, type_.addressBytes, data, length);
                  ++dataRecords_;
              }),
      type_(TypeFor(end)) {
    header = header.substr(0, kMaxHeaderLength);
    PutRecord('0', 0, 2, reinterpret_cast<const unsigned char*>(header.data()), header.size());
}

void SRecordWriter::Write(const DataBlock& data) { cutter_.Add(data); }

std::error_code SRecordWriter::Commit() {
    cutter_.Flush();
    // Past kMaxS6Count no count record is written at all.
    if (dataRecords_ <= kMaxS5Count) {
        PutRecord('5', dataRecords_, 2, nullptr, 0);
    } else if (dataRecords_ <= kMaxS6Count) {
        PutRecord('6', dataRecords_, 3, nullptr, 0);
    }
    PutRecord(type_.terminator, 0, type_.addressBytes, nullptr, 0);
    return out_.Commit();
}

// The checksum is the ones' complement of the sum of the count, address and data bytes.
void SRecordWriter::PutRecord(char type, std::uint64_t address, unsigned addressBytes, const unsigned char* data,
                              std::uint64_t length) {
    // Reserving the longest possible record lets each record be formatted in place without
    // checking for room.
    char* const start = out_.Reserve(kLongestRecord);
    char* out = start;
    *out++ = 'S';
    *out++ = type;
    // The count covers the address bytes, the data bytes and the checksum byte: at most 4 + 250 +
    // 1 = 255 for data and 2 + 252 + 1 = 255 for the header, so it fits a byte.
    const auto count = static_cast<unsigned char>(addressBytes + length + 1);
    unsigned sum = count;
    out = PutHex(out, count);
    for (unsigned shift = 8 * addressBytes; shift > 0;) {
        shift -= 8;
        const auto byte = static_cast<unsigned char>(address >> shift);
        sum += byte;
        out = PutHex(out, byte);
    }
    for (std::uint64_t i = 0; i < length; ++i) {
        sum += data[i];
        out = PutHex(out, data[i]);
    }
    // For an S9 terminator, the count 3 plus a zero address sums to 3, which gives the checksum
    // FC.
    out = PutHex(out, static_cast<unsigned char>(~sum));
    *out++ = '\n';
    out_.Advance(out - start);
}

}  // namespace vbf
