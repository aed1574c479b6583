// DecodeLzss on arbitrary bytes, against a decoder written straight from the bit layout: one
// bit at a time, with a real ring. The output matches it, never passes the limit, stops
// exactly at a limit of its own length, and decodes the same when appended to other data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vbf/codecs/Decoders.h"
#include "fuzz/FuzzSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Small, so that outputs pass it often and every run stays cheap.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 16;

class SlowBits {
public:
    SlowBits(const std::uint8_t* data, std::size_t size) : data_(data), bits_(size * 8) {}
    bool Has(std::size_t n) const { return bits_ - at_ >= n; }
    unsigned Take(unsigned n) {
        unsigned value = 0;
        for (; n > 0; --n, ++at_) {
            value = value << 1 | ((data_[at_ / 8] >> (7 - at_ % 8)) & 1);
        }
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t bits_;
    std::size_t at_ = 0;
};

// Stops once the output passes `limit`: past it only the length matters.
Bytes ReferenceDecode(const std::uint8_t* data, std::size_t size, std::uint64_t limit) {
    SlowBits bits(data, size);
    unsigned char ring[1024] = {};
    unsigned write = 0;
    Bytes out;
    const auto put = [&](unsigned char byte) {
        ring[write] = byte;
        write = (write + 1) % 1024;
        out.push_back(byte);
    };
    while (bits.Has(1) && out.size() <= limit) {
        if (bits.Take(1) == 1) {
            if (!bits.Has(8)) break;
            put(static_cast<unsigned char>(bits.Take(8)));
            continue;
        }
        if (!bits.Has(14)) break;
        const unsigned position = bits.Take(10);
        const unsigned count = bits.Take(4) + 2;
        if (position == 0) break;
        for (unsigned i = 0, from = position - 1; i < count; ++i, from = (from + 1) % 1024) {
            put(ring[from]);
        }
    }
    return out;
}

vbf::Status Decode(const std::uint8_t* data, std::size_t size, Bytes& out, std::uint64_t limit) {
    const vbf::Status status = vbf::DecodeLzss(data, size, out, limit);
    Require(status == vbf::Status::Ok || status == vbf::Status::DecodedTooLarge, "an unexpected status");
    Require(out.size() <= limit || status == vbf::Status::DecodedTooLarge, "Ok with the output past the limit");
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes expected = ReferenceDecode(data, size, kLimit);

    Bytes out;
    const vbf::Status status = Decode(data, size, out, kLimit);
    Require(out.size() <= kLimit, "the output passed the limit");
    if (expected.size() > kLimit) {
        Require(status == vbf::Status::DecodedTooLarge, "an output past the limit was accepted");
        Require(Bytes(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(out.size())) == out,
                "what was appended before the refusal is not the decoded data");
        return 0;
    }
    Require(status == vbf::Status::Ok && out == expected, "the output differs from the bit layout's");

    // After other data the block decodes the same: the ring is the block's own.
    const Bytes before = {0xA5, 0x5A, 0xFF};
    Bytes appended = before;
    Require(Decode(data, size, appended, before.size() + kLimit) == vbf::Status::Ok, "appending was refused");
    Require(appended.size() == before.size() + expected.size() &&
                std::equal(before.begin(), before.end(), appended.begin()) &&
                std::equal(expected.begin(), expected.end(), appended.begin() + before.size()),
            "appended, the block decodes differently");

    if (!expected.empty()) {
        Bytes exact;
        Require(Decode(data, size, exact, expected.size()) == vbf::Status::Ok && exact == expected,
                "a limit of the output's length refused it");
        Bytes oneShort;
        Require(Decode(data, size, oneShort, expected.size() - 1) == vbf::Status::DecodedTooLarge &&
                    oneShort.size() < expected.size(),
                "a limit one byte short accepted the output");
    }
    return 0;
}
