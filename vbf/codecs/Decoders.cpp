/*
 * Maps a compression to its decoder. The memory limit goes only to LZMA, and stored data gets
 * null.
 */
#include "vbf/codecs/Decoders.h"

namespace vbf {

std::unique_ptr<BlockDecoder> MakeDecoder(Compression compression, DecodedSink& sink, std::uint64_t memoryLimit) {
    switch (compression) {
    case Compression::Lzss: return MakeLzssDecoder(sink);
    case Compression::Lzma: return MakeLzmaDecoder(sink, memoryLimit);
    case Compression::Stored: break;
    }
    return nullptr;
}

}  // namespace vbf
