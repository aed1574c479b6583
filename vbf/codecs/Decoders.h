#pragma once
// Decoders of compressed block data: the filters between the reader and the writers. Each
// block is compressed on its own; its decoded data may be longer or shorter than what is
// stored. A block is decoded as it is read, its stored bytes fed in pieces of any size, and
// its decoded data handed on in large pieces: nothing of a block is held but the decoder's
// own window.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vbf/DataFormat.h"
#include "vbf/Status.h"

namespace vbf {

// The memory an LZMA decoder may take by default: its dictionary, which the stream names.
// More than any preset of the xz tool asks for (-9: a 64 MiB dictionary), and no more than
// a 32-bit process can be expected to find in one piece beside the rest of the program.
inline constexpr std::uint64_t kDecoderMemoryLimit = std::uint64_t{256} << 20;

// Where decoded data goes as it comes. Anything but Ok stops the decoding with that status.
class DecodedSink {
public:
    virtual Status Decoded(const unsigned char* data, std::size_t length) = 0;

protected:
    ~DecodedSink() = default;
};

// One decoder for the blocks of a file, one block after the other.
class BlockDecoder {
public:
    virtual ~BlockDecoder() = default;
    // A block's data starts; what was fed before is forgotten.
    virtual void Start() = 0;
    // The block's next stored bytes. Ok; CorruptCompressedData where they are no valid stream
    // of the format; DecoderNeedsMoreMemory where the stream asks for more memory than the
    // decoder may take (MemoryNeeded says how much); or the sink's status. After anything but
    // Ok, the block's data is not fed on.
    virtual Status Feed(const unsigned char* stored, std::size_t length) = 0;
    // The block's stored data has ended: the rest of its decoded data goes to the sink. The
    // statuses as Feed's; CorruptCompressedData for a stream cut short.
    virtual Status Finish() = 0;
    // After DecoderNeedsMoreMemory: the memory the stream asks for, in bytes.
    virtual std::uint64_t MemoryNeeded() const { return 0; }
};

// LZSS: every byte sequence decodes; the data ends at ring position 0 or where the stored
// data holds no whole token more.
std::unique_ptr<BlockDecoder> MakeLzssDecoder(DecodedSink& sink);
// LZMA: an .xz stream (or several, one after the other) or a .lzma one, with nothing after
// them; the decoder's memory at most `memoryLimit` bytes.
std::unique_ptr<BlockDecoder> MakeLzmaDecoder(DecodedSink& sink, std::uint64_t memoryLimit);

// The decoder of a compression, sending to `sink`; null for stored data.
std::unique_ptr<BlockDecoder> MakeDecoder(Compression compression, DecodedSink& sink, std::uint64_t memoryLimit);

}  // namespace vbf
