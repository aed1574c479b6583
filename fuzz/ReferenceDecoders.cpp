/*
 * Decodes a whole block in one go, in two ways. LZSS is read by a bit reader, most significant bit
 * first, into a 1024-byte ring. LZMA goes through a single liblzma call over the full stream. Both
 * keep at most `most` bytes and set `passed` when the output went beyond that. A failure is put in
 * `status`, with the bytes decoded before it kept.
 */
#include "fuzz/ReferenceDecoders.h"

#include <lzma.h>

namespace {

class SlowBits {
public:
    SlowBits(const unsigned char* data, std::size_t size) : data_(data), bits_(size * 8) {}
    // Callers check Has before each Take, so `at_` never passes `bits_` and the subtraction cannot
    // wrap.
    bool Has(std::size_t n) const { return bits_ - at_ >= n; }
    unsigned Take(unsigned n) {
        unsigned value = 0;
        for (; n > 0; --n, ++at_) {
            // Within each byte, bits come most significant first. For example, a byte 0xA0 gives
            // Take(3) = 0b101 = 5.
            value = value << 1 | ((data_[at_ / 8] >> (7 - at_ % 8)) & 1);
        }
        return value;
    }

private:
    const unsigned char* data_;
    std::size_t bits_;
    std::size_t at_ = 0;
};

}  // namespace

ReferenceDecoding ReferenceLzss(const unsigned char* stored, std::size_t length, std::uint64_t most) {
    SlowBits bits(stored, length);
    unsigned char ring[1024] = {};
    unsigned write = 0;
    ReferenceDecoding decoded;
    std::vector<unsigned char>& out = decoded.data;
    const auto put = [&](unsigned char byte) {
        ring[write] = byte;
        write = (write + 1) % 1024;
        out.push_back(byte);
    };
    // A literal is 1 and 8 bits, a copy 1, 10 and 4: the data ends at position 0, or where
    // the bits left make no whole token.
    while (bits.Has(9) && out.size() <= most) {
        if (bits.Take(1) == 1) {
            put(static_cast<unsigned char>(bits.Take(8)));
            continue;
        }
        // A copy needs 14 bits after its flag. Fewer ends the data quietly rather than failing.
        if (!bits.Has(14)) break;
        const unsigned position = bits.Take(10);
        const unsigned count = bits.Take(4) + 2;
        if (position == 0) break;
        // Positions count from 1, so position 1 reads ring[0]. A copy may read bytes it has just
        // put, which repeats them. The count runs from 2 to 17.
        for (unsigned i = 0, from = position - 1; i < count; ++i, from = (from + 1) % 1024) {
            put(ring[from]);
        }
    }
    // The loop may overshoot `most` by up to 17 bytes, one whole copy, before its test stops it.
    if (out.size() > most) {
        out.resize(most);
        decoded.passed = true;
    }
    return decoded;
}

ReferenceDecoding ReferenceLzma(const unsigned char* stored, std::size_t length, std::uint64_t most,
                                std::uint64_t memoryLimit) {
    ReferenceDecoding decoded;
    lzma_stream stream = LZMA_STREAM_INIT;
    // .xz (its magic starts with 0xFD), concatenated; otherwise .lzma, with any dictionary size.
    const bool xz = length > 0 && stored[0] == 0xFD;
    if (length == 0 || (xz ? lzma_stream_decoder(&stream, memoryLimit, LZMA_CONCATENATED)
                           : lzma_alone_decoder(&stream, memoryLimit)) != LZMA_OK) {
        decoded.status = vbf::Status::CorruptCompressedData;
        return decoded;
    }
    // One byte more than `most` tells data that goes on past it.
    decoded.data.resize(static_cast<std::size_t>(most) + 1);
    stream.next_in = stored;
    stream.avail_in = length;
    stream.next_out = decoded.data.data();
    stream.avail_out = decoded.data.size();
    // With LZMA_FINISH and all input given, one call runs until the output fills, the stream ends
    // or an error occurs.
    lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    decoded.data.resize(decoded.data.size() - stream.avail_out);
    // Passing the limit is tested first, so data that was cut counts as Ok whatever lzma_code
    // returned.
    if (decoded.data.size() > most) {
        decoded.data.resize(static_cast<std::size_t>(most));
        decoded.passed = true;
    } else if (result == LZMA_MEMLIMIT_ERROR) {
        decoded.status = vbf::Status::DecoderNeedsMoreMemory;
    } else if (result != LZMA_STREAM_END || stream.avail_in > 0) {  // bytes after a .lzma stream
        decoded.status = vbf::Status::CorruptCompressedData;
    }
    lzma_end(&stream);
    return decoded;
}
