#pragma once
// What the decoder targets share: a sink that keeps what a decoder hands on, and a block fed
// to a decoder in pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vbf/codecs/Decoders.h"

// More than a decoder's piece: a refusal comes after some pieces went on.
inline constexpr std::uint64_t kDecodedMost = std::uint64_t{1} << 20;

// Keeps the decoded data; refuses the piece that would take it past kDecodedMost bytes.
class Collector : public vbf::DecodedSink {
public:
    vbf::Status Decoded(const unsigned char* data, std::size_t length) override {
        if (out.size() + length > kDecodedMost) return vbf::Status::DecodedTooLarge;
        out.insert(out.end(), data, data + length);
        return vbf::Status::Ok;
    }
    std::vector<unsigned char> out;
};

// Feeds `size` bytes to `decoder` as one block, `piece` bytes at a time.
inline vbf::Status DecodeBlock(vbf::BlockDecoder& decoder, const std::uint8_t* data, std::size_t size,
                               std::size_t piece) {
    decoder.Start();
    for (std::size_t at = 0; at < size; at += piece) {
        const vbf::Status status = decoder.Feed(data + at, std::min(piece, size - at));
        if (status != vbf::Status::Ok) return status;
    }
    return decoder.Finish();
}
