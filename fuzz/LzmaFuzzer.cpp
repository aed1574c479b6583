// DecodeLzma on arbitrary bytes: only Ok, corrupt or too large; the output never passes the
// limit; and the limit changes nothing but where a too large output stops: with twice the
// limit, the same input decodes to the same verdict and data, or to more of the same data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vbf/codecs/Decoders.h"
#include "fuzz/FuzzSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;
using vbf::Status;

// Small, so that outputs pass it often and every run stays cheap.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 16;

struct Decoded {
    Status status;
    Bytes out;
};

Decoded Decode(const std::uint8_t* data, std::size_t size, std::uint64_t limit, Bytes out = {}) {
    const Status status = vbf::DecodeLzma(data, size, out, limit);
    Require(status == Status::Ok || status == Status::CorruptCompressedData || status == Status::DecodedTooLarge,
            "an unexpected status");
    Require(out.size() <= limit, "the output passed the limit");
    return {status, out};
}

bool StartsWith(const Bytes& whole, const Bytes& start) {
    return start.size() <= whole.size() && std::equal(start.begin(), start.end(), whole.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Decoded first = Decode(data, size, kLimit);
    const Decoded wider = Decode(data, size, 2 * kLimit);
    if (first.status == Status::DecodedTooLarge) {
        Require(wider.status != Status::Ok || wider.out.size() > kLimit, "refused as too large, yet it fits");
        Require(StartsWith(wider.out, first.out), "the data before the limit differs");
    } else {
        Require(wider.status == first.status && wider.out == first.out, "the limit changed the decoding");
    }

    if (first.status == Status::Ok) {
        // After other data the stream decodes the same, and the limit counts that data.
        const Bytes before = {0xA5, 0x5A, 0xFF};
        const Decoded appended = Decode(data, size, before.size() + first.out.size(), before);
        Require(appended.status == Status::Ok && appended.out.size() == before.size() + first.out.size() &&
                    StartsWith(appended.out, before) &&
                    std::equal(first.out.begin(), first.out.end(), appended.out.begin() + before.size()),
                "appended, the stream decodes differently");
        if (!first.out.empty()) {
            Require(Decode(data, size, first.out.size() - 1).status == Status::DecodedTooLarge,
                    "a limit one byte short accepted the output");
        }
    }
    return 0;
}
