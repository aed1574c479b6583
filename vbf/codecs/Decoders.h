#pragma once
// Decoders of compressed block data: the filters between the reader and the writers. Each
// block is compressed on its own; its decoded data may be longer or shorter than what is
// stored.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vbf/format/DataFormat.h"
#include "vbf/format/Status.h"

namespace vbf {

// Appends the data that `stored` decodes to to `out`. Ok; DecodedTooLarge when `out` would
// hold more than `limit` bytes (nothing past the limit is appended); CorruptCompressedData
// when the stored bytes are no valid stream of the format.
//
// LZSS: every byte sequence decodes; the data ends at position 0 or where the input holds no
// whole token more. LZMA: an .xz stream (or several, one after the other) or a .lzma one,
// with nothing after them; a stream whose decoder would need more than 256 MiB of memory
// counts as corrupt.
Status DecodeLzss(const unsigned char* stored, std::size_t length, std::vector<unsigned char>& out,
                  std::uint64_t limit);
Status DecodeLzma(const unsigned char* stored, std::size_t length, std::vector<unsigned char>& out,
                  std::uint64_t limit);

using Decoder = Status (*)(const unsigned char*, std::size_t, std::vector<unsigned char>&, std::uint64_t);

// The decoder of a compression; null for stored data.
inline Decoder DecoderOf(Compression compression) {
    switch (compression) {
    case Compression::Lzss: return DecodeLzss;
    case Compression::Lzma: return DecodeLzma;
    case Compression::Stored: break;
    }
    return nullptr;
}

}  // namespace vbf
