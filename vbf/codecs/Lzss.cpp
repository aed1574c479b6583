#include <cstring>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vbf/codecs/Decoders.h"
#include "vbf/codecs/LzssFormat.h"

namespace vbf {

namespace {

using namespace lzss;
// Most copies are no longer than this, and are made by one fixed-size copy.
constexpr unsigned kWideCopy = 16;
// The decoded data goes on in pieces of about this size: large enough that the sink's cost
// per piece does not count, small enough to stay in the processor's cache until it is written.
constexpr std::size_t kPieceSize = std::size_t{256} << 10;
// A token writes at most this far past where it starts.
constexpr std::size_t kSlack = kLongestCopy > kWideCopy ? kLongestCopy : kWideCopy;

// Spelled out, compilers make it one load and a byte swap; as a loop, gcc does not.
inline std::uint64_t LoadBigEndian64(const unsigned char* at) {
    return std::uint64_t{at[0]} << 56 | std::uint64_t{at[1]} << 48 | std::uint64_t{at[2]} << 40 |
           std::uint64_t{at[3]} << 32 | std::uint64_t{at[4]} << 24 | std::uint64_t{at[5]} << 16 |
           std::uint64_t{at[6]} << 8 | std::uint64_t{at[7]};
}

// Reads the stored bits most significant first. The unread bits sit at the top of a word;
// `count_` of them are valid. Below them the word may already hold some bits of the bytes at
// `next_`: loading those bytes again ORs in the same bits, so the fast refill can load a
// whole word and advance by the whole bytes that fitted, with no branch on how many.
//
// The bits carry over from one piece of input to the next: a piece is read to its last byte
// before the next is attached, and by then nothing lies below the valid bits but zeros.
class BitReader {
public:
    void Attach(const unsigned char* data, std::size_t length) {
        next_ = data;
        end_ = data + length;
    }

    // Makes at least kCopyBits bits valid, unless the piece ends first. A refill lasts
    // several tokens.
    void Refill() {
        if (end_ - next_ >= 8) {
            bits_ |= LoadBigEndian64(next_) >> count_;
            next_ += (63 - count_) / 8;
            count_ |= 56;
            return;
        }
        while (count_ <= 56 && next_ != end_) {
            bits_ |= std::uint64_t{*next_++} << (56 - count_);
            count_ += 8;
        }
    }

    unsigned Available() const { return count_; }
    // The next `n` bits, 1 <= n <= Available().
    unsigned Peek(unsigned n) const { return static_cast<unsigned>(bits_ >> (64 - n)); }
    void Skip(unsigned n) {
        bits_ <<= n;
        count_ -= n;
    }

private:
    const unsigned char* next_ = nullptr;
    const unsigned char* end_ = nullptr;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

// The ring is not kept: it always holds the last 1024 bytes written, each at its index in
// the block modulo 1024, and zeros where nothing was written yet. So ring position P - 1
// holds the byte written d = ((written - P) mod 1024) + 1 bytes back, or a zero when that is
// before the block's first byte; and as the copy goes on, source and write position advance
// together and d stays the same.
void CopyBack(unsigned char* to, unsigned count, std::uint64_t written, unsigned position) {
    const std::size_t distance = static_cast<std::size_t>((written - position) % kRingSize) + 1;
    if (distance <= written && distance >= kWideCopy) {
        // The source lies a whole wide copy back: copying it at once reads what copying one
        // byte at a time would. What lands past `count` is overwritten by the next tokens,
        // or lies in the slack after the piece.
        std::memcpy(to, to - distance, kWideCopy);
        for (unsigned i = kWideCopy; i < count; ++i) {
            to[i] = *(to + i - distance);
        }
        return;
    }
    unsigned i = 0;
    for (; i < count && written + i < distance; ++i) {
        to[i] = 0;
    }
    // One byte at a time: a copy may read what it has just written.
    for (; i < count; ++i) {
        to[i] = *(to + i - distance);
    }
}

// Decodes into a window: the last ring's worth of the data handed on, then the piece being
// decoded, then slack for the token that fills it.
class LzssDecoder final : public BlockDecoder {
public:
    explicit LzssDecoder(DecodedSink& sink) : sink_(sink), window_(new unsigned char[kRingSize + kPieceSize + kSlack]) {}

    void Start() override {
        bits_ = BitReader();
        next_ = Piece();
        handedOn_ = 0;
        ended_ = false;
    }

    Status Feed(const unsigned char* stored, std::size_t length) override {
        if (ended_) return Status::Ok;  // what follows the end is not data
        bits_.Attach(stored, length);
        return Decode(/*last=*/false);
    }

    Status Finish() override {
        if (ended_) return Status::Ok;
        bits_.Attach(nullptr, 0);
        return Decode(/*last=*/true);
    }

private:
    unsigned char* Piece() const { return window_.get() + kRingSize; }

    // Decodes the tokens that the bits hold whole; `last`: no more bits follow.
    Status Decode(bool last) {
        unsigned char* next = next_;
        unsigned char* const full = Piece() + kPieceSize;
        for (;;) {
            if (next >= full) {
                if (const Status status = HandOn(next); status != Status::Ok) return status;
                next = next_;
            }
            if (bits_.Available() < kCopyBits) {
                bits_.Refill();
            }
            const unsigned available = bits_.Available();
            if (available >= kLiteralBits && bits_.Peek(1) == 1) {
                *next++ = static_cast<unsigned char>(bits_.Peek(kLiteralBits));
                bits_.Skip(kLiteralBits);
                continue;
            }
            if (available >= kCopyBits && bits_.Peek(1) == 0) {
                const unsigned token = bits_.Peek(kCopyBits);
                bits_.Skip(kCopyBits);
                const unsigned position = token >> 4;
                if (position != 0) {
                    const unsigned count = (token & 0xF) + kShortestCopy;
                    CopyBack(next, count, handedOn_ + static_cast<std::size_t>(next - Piece()), position);
                    next += count;
                    continue;
                }
            } else if (!last) {
                next_ = next;  // the token goes on in the next piece
                return Status::Ok;
            }
            // Position 0, or an end with no whole token more (the encoder pads the last byte
            // with fewer than eight zero bits, which never make one).
            ended_ = true;
            return HandOn(next);
        }
    }

    // Hands the piece up to `end` on, and keeps its last ring's worth in front of the next.
    Status HandOn(unsigned char* end) {
        const std::size_t length = static_cast<std::size_t>(end - Piece());
        next_ = Piece();
        if (length == 0) return Status::Ok;
        handedOn_ += length;
        const Status status = sink_.Decoded(Piece(), length);
        std::memmove(window_.get(), end - kRingSize, kRingSize);
        return status;
    }

    DecodedSink& sink_;
    const std::unique_ptr<unsigned char[]> window_;
    BitReader bits_;
    unsigned char* next_ = nullptr;  // where the next token writes
    std::uint64_t handedOn_ = 0;     // of the block's data
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<BlockDecoder> MakeLzssDecoder(DecodedSink& sink) { return std::make_unique<LzssDecoder>(sink); }

}  // namespace vbf
