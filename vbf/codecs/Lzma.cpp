#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "vbf/codecs/Decoders.h"

namespace vbf {

namespace {

// liblzma copies out of its dictionary into this piece, which goes on whole once full: large
// enough that the sink's cost per piece does not count, small enough to stay in the
// processor's cache until it is written.
constexpr std::size_t kPieceSize = std::size_t{256} << 10;

// liblzma's auto decoder, which tells .xz from .lzma by the first bytes. Concatenated: a
// block is one stream or several, and anything after them is an error. A stream names its own
// dictionary size: the memory limit keeps a few bytes of header from making the decoder
// allocate gigabytes.
class LzmaDecoder final : public BlockDecoder {
public:
    LzmaDecoder(DecodedSink& sink, std::uint64_t memoryLimit)
        : sink_(sink), memoryLimit_(memoryLimit), piece_(new unsigned char[kPieceSize]) {}
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;
    ~LzmaDecoder() override { lzma_end(&stream_); }

    void Start() override {
        // Set up anew for each block, reusing what liblzma allocated for the one before; with
        // these arguments only memory can fail.
        if (lzma_auto_decoder(&stream_, memoryLimit_, LZMA_CONCATENATED) != LZMA_OK) {
            throw std::bad_alloc();
        }
        stream_.next_out = piece_.get();
        stream_.avail_out = kPieceSize;
    }

    Status Feed(const unsigned char* stored, std::size_t length) override {
        stream_.next_in = stored;
        stream_.avail_in = length;
        while (stream_.avail_in > 0) {
            if (const Status status = Code(LZMA_RUN); status != Status::Ok) return status;
        }
        return Status::Ok;
    }

    Status Finish() override {
        stream_.next_in = nullptr;
        stream_.avail_in = 0;
        for (;;) {
            const lzma_ret result = lzma_code(&stream_, LZMA_FINISH);
            if (result != LZMA_OK && result != LZMA_STREAM_END) return Refusal(result);
            const bool ended = result == LZMA_STREAM_END;
            if (stream_.avail_out == 0 || ended) {
                if (const Status status = HandOn(); status != Status::Ok) return status;
            }
            if (ended) return Status::Ok;
        }
    }

    std::uint64_t MemoryNeeded() const override { return lzma_memusage(&stream_); }

private:
    Status Code(lzma_action action) {
        const lzma_ret result = lzma_code(&stream_, action);
        if (result != LZMA_OK) return Refusal(result);
        return stream_.avail_out == 0 ? HandOn() : Status::Ok;
    }

    Status HandOn() {
        const std::size_t length = kPieceSize - stream_.avail_out;
        stream_.next_out = piece_.get();
        stream_.avail_out = kPieceSize;
        return length == 0 ? Status::Ok : sink_.Decoded(piece_.get(), length);
    }

    static Status Refusal(lzma_ret result) {
        switch (result) {
        case LZMA_MEM_ERROR: throw std::bad_alloc();
        case LZMA_MEMLIMIT_ERROR: return Status::DecoderNeedsMoreMemory;
        // Format, options, data and check errors; a stream cut short (LZMA_BUF_ERROR).
        default: return Status::CorruptCompressedData;
        }
    }

    DecodedSink& sink_;
    const std::uint64_t memoryLimit_;
    const std::unique_ptr<unsigned char[]> piece_;
    lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace

std::unique_ptr<BlockDecoder> MakeLzmaDecoder(DecodedSink& sink, std::uint64_t memoryLimit) {
    return std::make_unique<LzmaDecoder>(sink, memoryLimit);
}

}  // namespace vbf
