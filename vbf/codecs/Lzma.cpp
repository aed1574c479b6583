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

// .xz starts with this byte, which no .lzma properties byte can be (they end at 224).
constexpr unsigned char kXzFirstByte = 0xFD;

// liblzma's .xz decoder, concatenated (a block is one stream or several), or its .lzma
// decoder, chosen by the stream's first byte; anything after the streams is an error. The
// .lzma decoder takes any dictionary size, as the LZMA SDK's does: a block's stream may name
// the block's own length (the auto decoder refuses sizes other than 2^n and 2^n + 2^(n-1)).
// A stream names its own dictionary size: the memory limit keeps a few bytes of header from
// making the decoder allocate gigabytes.
class LzmaDecoder final : public BlockDecoder {
public:
    LzmaDecoder(DecodedSink& sink, std::uint64_t memoryLimit)
        : sink_(sink), memoryLimit_(memoryLimit), piece_(new unsigned char[kPieceSize]) {}
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;
    ~LzmaDecoder() override { lzma_end(&stream_); }

    void Start() override {
        started_ = false;
        ended_ = false;
        stream_.next_out = piece_.get();
        stream_.avail_out = kPieceSize;
    }

    Status Feed(const unsigned char* stored, std::size_t length) override {
        if (length > 0 && !started_) StartDecoder(stored[0]);
        stream_.next_in = stored;
        stream_.avail_in = length;
        while (stream_.avail_in > 0) {
            if (ended_) return Status::CorruptCompressedData;  // bytes after a .lzma stream's end
            if (const Status status = Code(LZMA_RUN); status != Status::Ok) return status;
        }
        return Status::Ok;
    }

    Status Finish() override {
        if (!started_) return Status::CorruptCompressedData;  // no stream at all
        stream_.next_in = nullptr;
        stream_.avail_in = 0;
        while (!ended_) {
            if (const Status status = Code(LZMA_FINISH); status != Status::Ok) return status;
        }
        return Status::Ok;
    }

    std::uint64_t MemoryNeeded() const override { return lzma_memusage(&stream_); }

private:
    // Set up anew for each block, reusing what liblzma allocated for the one before; with
    // these arguments only memory can fail.
    void StartDecoder(unsigned char first) {
        const lzma_ret result = first == kXzFirstByte ? lzma_stream_decoder(&stream_, memoryLimit_, LZMA_CONCATENATED)
                                                      : lzma_alone_decoder(&stream_, memoryLimit_);
        if (result != LZMA_OK) throw std::bad_alloc();
        started_ = true;
    }

    // Decodes what it can; the piece goes on when full, and at the stream's end.
    Status Code(lzma_action action) {
        const lzma_ret result = lzma_code(&stream_, action);
        ended_ = result == LZMA_STREAM_END;
        if (result != LZMA_OK && !ended_) return Refusal(result);
        return stream_.avail_out == 0 || ended_ ? HandOn() : Status::Ok;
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
    bool started_ = false;  // a decoder is set up for the block's stream
    bool ended_ = false;    // its end has passed
};

}  // namespace

std::unique_ptr<BlockDecoder> MakeLzmaDecoder(DecodedSink& sink, std::uint64_t memoryLimit) {
    return std::make_unique<LzmaDecoder>(sink, memoryLimit);
}

}  // namespace vbf
