#include <lzma.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "vbf/codecs/Decoders.h"

namespace vbf {

namespace {

// A stream names its own dictionary size; without a cap, a few bytes of header could make
// the decoder allocate gigabytes. 256 MiB is more than any preset of the xz tool needs.
constexpr std::uint64_t kDecoderMemoryLimit = std::uint64_t{256} << 20;
constexpr std::size_t kChunk = std::size_t{1} << 18;

// liblzma's auto decoder, which tells .xz from .lzma by the first bytes. Concatenated: a
// block is one stream or several, and anything after them is an error.
class AutoDecoder {
public:
    AutoDecoder() {
        // With these arguments only memory can fail.
        if (lzma_auto_decoder(&stream_, kDecoderMemoryLimit, LZMA_CONCATENATED) != LZMA_OK) {
            throw std::bad_alloc();
        }
    }
    AutoDecoder(const AutoDecoder&) = delete;
    AutoDecoder& operator=(const AutoDecoder&) = delete;
    ~AutoDecoder() { lzma_end(&stream_); }

    lzma_stream& stream() { return stream_; }

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
};

// Decodes into [to, to + room) and returns liblzma's verdict and how many bytes it wrote.
lzma_ret DecodeInto(lzma_stream& stream, unsigned char* to, std::size_t room, std::size_t& written) {
    stream.next_out = to;
    stream.avail_out = room;
    // The whole input is there, so LZMA_FINISH: a stream that stops short is an error.
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    written = room - stream.avail_out;
    return result;
}

}  // namespace

Status DecodeLzma(const unsigned char* stored, std::size_t length, std::vector<unsigned char>& out,
                  std::uint64_t limit) {
    AutoDecoder decoder;
    lzma_stream& stream = decoder.stream();
    stream.next_in = stored;
    stream.avail_in = length;

    const auto cap = static_cast<std::size_t>(std::min<std::uint64_t>(limit, out.max_size()));
    std::size_t used = out.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK) {
        std::size_t written = 0;
        if (used < cap) {
            const std::size_t room = std::min(kChunk, cap - used);
            out.resize(used + room);
            result = DecodeInto(stream, out.data() + used, room, written);
            used += written;
        } else {
            // At the limit, the stream may still end without another byte; one more byte
            // is one too many.
            unsigned char beyond;
            result = DecodeInto(stream, &beyond, 1, written);
            if (written != 0) {
                out.resize(used);
                return Status::DecodedTooLarge;
            }
        }
    }
    out.resize(used);
    switch (result) {
        case LZMA_STREAM_END: return Status::Ok;
        case LZMA_MEM_ERROR: throw std::bad_alloc();
        // Format, options, data and check errors, a stream cut short (LZMA_BUF_ERROR), a
        // dictionary over the memory limit.
        default: return Status::CorruptCompressedData;
    }
}

}  // namespace vbf
