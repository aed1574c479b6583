/*
 * Writes Intel HEX text. Write hands each block to a RecordCutter, which calls PutData back with
 * pieces of at most lineBytes bytes that do not cross a 64 KiB boundary. PutData puts a type 04
 * record first whenever the upper 16 address bits differ from upper_, then the data record. Commit
 * flushes the cutter before the end record, so any pieces it still holds come before it.
 */
#include "vbf/writers/IntelHexWriter.h"

namespace vbf {

namespace {

constexpr unsigned kData = 0x00;
constexpr unsigned kEndOfFile = 0x01;
constexpr unsigned kExtendedLinearAddress = 0x04;
constexpr std::uint64_t kSegment = std::uint64_t{1} << 16;
// ":", then count, address, type, data and checksum as digit pairs, then a line feed.
constexpr std::size_t kLongestRecord = 1 + 2 * (1 + 2 + 1 + RecordCutter::kMaxLength + 1) + 1;

}  // namespace

IntelHexWriter::IntelHexWriter(ByteSink& sink, unsigned lineBytes)
    : out_(sink),
      cutter_(lineBytes, kSegment, [this](std::uint64_t address, const unsigned char* data, std::uint64_t length) {
          PutData(address, data, length);
      }) {}

void IntelHexWriter::Write(const DataBlock& data) { cutter_.Add(data); }

std::error_code IntelHexWriter::Commit() {
    cutter_.Flush();
    PutRecord(kEndOfFile, 0, nullptr, 0);
    return out_.Commit();
}

void IntelHexWriter::PutData(std::uint64_t address, const unsigned char* data, std::uint64_t length) {
    const std::uint64_t upper = address >> 16;
    if (upper != upper_) {
        // The upper half goes as two big-endian data bytes. For example, address 0x08012345 gives
        // upper 0x0801, bytes 08 01, and then a data record at 0x2345.
        const unsigned char bits[2] = {static_cast<unsigned char>(upper >> 8), static_cast<unsigned char>(upper)};
        PutRecord(kExtendedLinearAddress, 0, bits, 2);
        upper_ = upper;
    }
    PutRecord(kData, static_cast<unsigned>(address & 0xFFFF), data, length);
}

// The checksum makes the record's bytes add up to zero.
void IntelHexWriter::PutRecord(unsigned type, unsigned address, const unsigned char* data, std::uint64_t length) {
    char* const start = out_.Reserve(kLongestRecord);
    char* out = start;
    *out++ = ':';
    const unsigned char head[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(address >> 8),
                                   static_cast<unsigned char>(address), static_cast<unsigned char>(type)};
    unsigned sum = 0;
    for (const unsigned char byte : head) {
        sum += byte;
        out = PutHex(out, byte);
    }
    for (std::uint64_t i = 0; i < length; ++i) {
        sum += data[i];
        out = PutHex(out, data[i]);
    }
    // The low byte of the sum is negated. For example, a sum ending in 0x3C gives 0xC4, and a sum
    // ending in 0x00 gives 0x100, which the cast cuts to 0x00.
    out = PutHex(out, static_cast<unsigned char>(0x100 - (sum & 0xFF)));
    *out++ = '\n';
    out_.Advance(out - start);
}

}  // namespace vbf
