#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "vbf/codecs/Encoders.h"
#include "vbf/codecs/LzssEncoder.h"

namespace vbf {

namespace {

// Where the .lzma header keeps the dictionary size.
constexpr std::size_t kDictionaryField = 1;

// The .lzma form (13 bytes of properties, dictionary size and an unknown length, the data
// ending with its end marker), as the containers of the field carry LZMA and as liblzma's
// .lzma decoder, the LZMA SDK's decoder and the reader here all read it. Preset 6, with the
// dictionary no larger than the block: a device that decodes the block allocates what the
// header names.
std::vector<unsigned char> EncodeLzma(const unsigned char* data, std::size_t length) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    const auto dictionary = static_cast<std::uint32_t>(std::min<std::size_t>(length, options.dict_size));
    // The encoder works with no less than its minimum, and its header rounds the size up to
    // 2^n or 2^n + 2^(n-1); no match reaches further back than the block's start, so the
    // header names the block's own length (at most preset 6's 8 MiB).
    options.dict_size = std::max<std::uint32_t>(dictionary, LZMA_DICT_SIZE_MIN);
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
    for (int byte = 0; byte < 4; ++byte) {  // little-endian, after the properties byte
        stored[kDictionaryField + byte] = static_cast<unsigned char>(dictionary >> (8 * byte));
    }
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
