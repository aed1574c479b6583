// The LZSS decoder on arbitrary bytes, fed in pieces of sizes the input chooses, against a
// decoder written straight from the bit layout (one bit at a time, with a real ring): the
// same data, in the same order, a sink that refuses stops it where it refuses, and a block
// decoded after another decodes as it does alone.
//
// Input: a byte that sets the pieces' size and how many times the rest is repeated (so that
// the output runs over several of the decoder's pieces), then the stored data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/DecoderFeeding.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ReferenceDecoders.h"
#include "vbf/codecs/Decoders.h"

namespace {

using Bytes = std::vector<unsigned char>;
using vbf::Status;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = 1 + data[0] % 32;
    Bytes stored;
    for (unsigned copies = 1 + data[0] / 16; copies > 0; --copies) stored.insert(stored.end(), data + 1, data + size);
    data = stored.data();
    size = stored.size();
    const ReferenceDecoding expected = ReferenceLzss(data, size, kDecodedMost);

    Collector sink;
    const auto decoder = vbf::MakeLzssDecoder(sink);
    // A block before, that leaves its ring full and its bits half read.
    const Bytes before(size + 3, 0xA5);
    DecodeBlock(*decoder, before.data(), before.size(), piece);
    sink.out.clear();

    const Status status = DecodeBlock(*decoder, data, size, piece);
    if (expected.passed) {
        Require(status == Status::DecodedTooLarge, "the sink's refusal did not stop the decoding");
        Require(std::equal(sink.out.begin(), sink.out.end(), expected.data.begin()),
                "what came before the refusal is not the decoded data");
        return 0;
    }
    Require(status == Status::Ok, "an unexpected status");
    Require(sink.out == expected.data, "the output differs from the bit layout's");
    return 0;
}
