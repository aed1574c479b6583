/*
 * Writes blocks as one flat binary. Each Write pads from where the last block ended, tracked in
 * written_, up to the block's address with the fill byte, then appends the block. Commit pads on
 * to end_ before committing the sink.
 */
#include "vbf/writers/BinaryWriter.h"

#include <algorithm>
#include <cstring>

namespace vbf {

Status BinaryWriter::Check(std::uint64_t start, std::uint64_t end) {
    return end - start > kMaxSpan ? Status::SpanTooLarge : Status::Ok;
}

BinaryWriter::BinaryWriter(ByteSink& sink, std::uint64_t start, std::uint64_t end, unsigned char fill)
    : out_(sink), written_(start), end_(end), fill_(fill) {}

void BinaryWriter::Write(const DataBlock& data) {
    FillUpTo(data.address);
    out_.Append(data.data, data.length);
    written_ = data.address + data.length;
}

std::error_code BinaryWriter::Commit() {
    FillUpTo(end_);
    return out_.Commit();
}

void BinaryWriter::FillUpTo(std::uint64_t address) {
    while (written_ < address) {
        // Each pass fills at most SinkBuffer::kCapacity bytes, so Reserve is never asked for more
        // than the buffer holds.
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(address - written_, SinkBuffer::kCapacity));
        std::memset(out_.Reserve(size), fill_, size);
        out_.Advance(size);
        written_ += size;
    }
}

}  // namespace vbf
