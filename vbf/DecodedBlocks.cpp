/*
 * Pairs each block the scan passed with the bytes the ECU receives. With no decoder for the
 * compression, those are the block's own bytes inside the input; otherwise the decoder fills a
 * buffer in `decoded`. All blocks share one budget of `limit` decoded bytes, and the first failure
 * stops the walk.
 */
#include "vbf/DecodedBlocks.h"

#include "vbf/Decoders.h"

namespace vbf {

DecodedBlocks DecodeBlocks(const unsigned char* input, std::uint64_t inputLength, const BlockScan& scan,
                           Compression compression, std::uint64_t limit) {
    DecodedBlocks result;
    result.blocks.reserve(scan.count);
    const Decoder decode = DecoderOf(compression);
    if (decode) {
        result.decoded.reserve(scan.count);
    }
    std::uint64_t decodedSoFar = 0;
    ForEachBlock(input, inputLength, scan, [&](const BlockRecord& block) {
        if (result.status != Status::Ok) {
            return;
        }
        if (!decode) {
            result.blocks.push_back({block, {block.address, block.data, block.length, input + inputLength}});
            return;
        }
        std::vector<unsigned char>& out = result.decoded.emplace_back();
        // Each block may use only what earlier blocks left of the budget.
        const Status status = decode(block.data, block.length, out, limit - decodedSoFar);
        if (status != Status::Ok) {
            result.status = status;
            // `blocks` holds one entry per earlier block, so its size is this block's index:
            // failing on the third block gives 2.
            result.failedBlock = result.blocks.size();
            return;
        }
        decodedSoFar += out.size();
        result.blocks.push_back({block, {block.address, out.data(), out.size(), out.data() + out.size()}});
    });
    return result;
}

}  // namespace vbf
