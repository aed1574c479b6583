#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "vbf/codecs/Encoders.h"
#include "vbf/codecs/LzssEncoder.h"

namespace vbf {

namespace {

// The .lzma form (13 bytes of properties, dictionary size and an unknown length, the data
// ending with its end marker), as the containers of the field carry LZMA and as liblzma, the
// LZMA SDK's decoder and the reader here all read it. Preset 6, with the dictionary no larger
// than the data needs: a device that decodes the block allocates what the header names.
std::vector<unsigned char> EncodeLzma(const unsigned char* data, std::size_t length) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = static_cast<std::uint32_t>(
        std::clamp<std::size_t>(length, LZMA_DICT_SIZE_MIN, options.dict_size));
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK) throw std::bad_alloc();
    std::vector<unsigned char> stored;
    stream.next_in = data;
    stream.avail_in = length;
    lzma_ret done = LZMA_OK;
    while (done == LZMA_OK) {
        const std::size_t written = stored.size();
        stored.resize(written + length / 8 + 4096);
        stream.next_out = stored.data() + written;
        stream.avail_out = stored.size() - written;
        done = lzma_code(&stream, LZMA_FINISH);
        stored.resize(stored.size() - stream.avail_out);
    }
    lzma_end(&stream);
    if (done != LZMA_STREAM_END) throw std::bad_alloc();  // with these options only memory can fail
    return stored;
}

}  // namespace

std::vector<unsigned char> EncodeBlock(Compression compression, const unsigned char* data, std::size_t length) {
    switch (compression) {
    case Compression::Stored: break;
    case Compression::Lzss: return EncodeLzss(data, length);
    case Compression::Lzma: return EncodeLzma(data, length);
    }
    return {data, data + length};
}

}  // namespace vbf
