// The LZSS encoder on arbitrary data: what it stores decodes to the data again, through the
// library's streaming decoder fed in pieces of sizes the input chooses and through the decoder
// written straight from the bit layout, and it is never larger than what the greedy encoder
// stores.
//
// Input: a byte whose low five bits set the pieces' size and whose top three, all set, repeat
// the rest until it runs past the encoder's first parse piece; then the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/LzssGreedy.h"
#include "fuzz/DecoderFeeding.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ReferenceDecoders.h"
#include "vbf/codecs/Decoders.h"
#include "vbf/codecs/LzssEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = 1 + data[0] % 32;
    const bool repeated = data[0] >> 5 == 7;
    std::vector<unsigned char> block(data + 1, data + size);
    while (repeated && size > 1 && block.size() <= vbf::kLzssParsePiece) block.insert(block.end(), data + 1, data + size);

    const std::vector<unsigned char> stored = vbf::EncodeLzss(block.data(), block.size());
    Require(stored.size() <= EncodeLzssGreedy(block.data(), block.size()).size(),
            "larger than the greedy encoder's output");

    const ReferenceDecoding reference = ReferenceLzss(stored.data(), stored.size(), kDecodedMost);
    Require(reference.status == vbf::Status::Ok && !reference.passed && reference.data == block,
            "the bit layout's decoder does not give back the data");

    Collector sink;
    const auto decoder = vbf::MakeLzssDecoder(sink);
    Require(DecodeBlock(*decoder, stored.data(), stored.size(), piece) == vbf::Status::Ok && sink.out == block,
            "the streaming decoder does not give back the data");
    return 0;
}
