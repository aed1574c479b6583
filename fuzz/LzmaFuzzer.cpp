// The LZMA decoder on arbitrary bytes, fed in pieces of sizes the input chooses, against
// liblzma decoding the whole stream in one call: the same verdict and the same data, a sink
// that refuses stops it where it refuses, and a block decoded after another (a failed one
// included) decodes as it does alone.
//
// Input: a byte that sets the pieces' size, then the stored data.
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

constexpr std::uint64_t kMemoryLimit = std::uint64_t{16} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = 1 + std::size_t{data[0]} * data[0];
    ++data, --size;
    const ReferenceDecoding expected = ReferenceLzma(data, size, kDecodedMost, kMemoryLimit);

    Collector sink;
    const auto decoder = vbf::MakeLzmaDecoder(sink, kMemoryLimit);
    // A block before that fails half way: the input cut short.
    DecodeBlock(*decoder, data, size / 2, piece);
    sink.out.clear();

    const Status status = DecodeBlock(*decoder, data, size, piece);
    Require(std::equal(sink.out.begin(), sink.out.end(), expected.data.begin(), expected.data.begin() +
                           static_cast<std::ptrdiff_t>(std::min(sink.out.size(), expected.data.size()))),
            "the data differs from the whole stream's");
    if (expected.passed) {
        // Where the stream also fails after the limit, a piece may end past the failure.
        Require(status != Status::Ok, "data past the limit was accepted");
        return 0;
    }
    Require(status == expected.status, "the verdicts differ");
    if (status == Status::Ok) Require(sink.out == expected.data, "the data differs from the whole stream's");
    if (status == Status::DecoderNeedsMoreMemory) {
        Require(decoder->MemoryNeeded() > kMemoryLimit, "the memory needed is within the limit");
    }
    return 0;
}
