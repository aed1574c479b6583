#include <algorithm>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vbf/codecs/Decoders.h"

namespace vbf {

namespace {

// A token is a flag bit, then either a literal byte or a 10-bit ring position and a 4-bit
// count.
constexpr unsigned kLiteralBits = 1 + 8;
constexpr unsigned kCopyBits = 1 + 10 + 4;
constexpr unsigned kRingSize = 1024;
constexpr unsigned kShortestCopy = 2;
// Most copies are no longer than this, and are made by one fixed-size copy. The output has
// this much slack while it is decoded.
constexpr unsigned kWideCopy = 16;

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
class BitReader {
public:
    BitReader(const unsigned char* data, std::size_t length) : next_(data), end_(data + length) {}

    // Makes at least kCopyBits bits valid, unless the input ends first. A refill lasts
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
    const unsigned char* next_;
    const unsigned char* end_;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

// Calls literal(byte) and copy(position, count) for the tokens in order until the data ends
// or either returns false. The data ends at position 0, or where the input no longer holds
// a whole token: the encoder pads the last byte with fewer than eight zero bits, which never
// make one.
template <class OnLiteral, class OnCopy>
void ForEachToken(const unsigned char* stored, std::size_t length, OnLiteral literal, OnCopy copy) {
    BitReader bits(stored, length);
    for (;;) {
        if (bits.Available() < kCopyBits) {
            bits.Refill();
        }
        const unsigned available = bits.Available();
        if (available >= kLiteralBits && bits.Peek(1) == 1) {
            const auto byte = static_cast<unsigned char>(bits.Peek(kLiteralBits));
            bits.Skip(kLiteralBits);
            if (!literal(byte)) return;
        } else if (available >= kCopyBits && bits.Peek(1) == 0) {
            const unsigned token = bits.Peek(kCopyBits);
            bits.Skip(kCopyBits);
            const unsigned position = token >> 4;
            if (position == 0 || !copy(position, (token & 0xF) + kShortestCopy)) return;
        } else {
            return;
        }
    }
}

// How many bytes the data decodes to, counted up to a little past `enough`.
std::uint64_t DecodedLength(const unsigned char* stored, std::size_t length, std::uint64_t enough) {
    std::uint64_t total = 0;
    ForEachToken(
        stored, length, [&](unsigned char) { return ++total <= enough; },
        [&](unsigned, unsigned count) { return (total += count) <= enough; });
    return total;
}

// The ring is not kept: it always holds the last 1024 bytes written, each at its index in
// the block modulo 1024, and zeros where nothing was written yet. So ring position P - 1
// holds the byte written d = ((written - P) mod 1024) + 1 bytes back, or a zero when that is
// before the block's first byte; and as the copy goes on, source and write position advance
// together and d stays the same.
void CopyBack(unsigned char* to, unsigned count, std::size_t written, unsigned position) {
    const std::size_t distance = ((written - position) % kRingSize) + 1;
    if (distance <= written && distance >= kWideCopy) {
        // The source lies a whole wide copy back: copying it at once reads what copying one
        // byte at a time would. What lands past `count` is overwritten by the next tokens,
        // or lies in the slack after the output.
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

}  // namespace

// The data is measured first, so that `out` grows once, by exactly what is decoded: growing
// it as the data comes would move and newly touch the output several times over, which
// costs more than measuring.
Status DecodeLzss(const unsigned char* stored, std::size_t length, std::vector<unsigned char>& out,
                  std::uint64_t limit) {
    const std::uint64_t cap = std::min<std::uint64_t>(limit, out.max_size() - kWideCopy);
    const std::uint64_t room = out.size() < cap ? cap - out.size() : 0;
    const std::uint64_t decoded = DecodedLength(stored, length, room);
    if (decoded > room) {
        return Status::DecodedTooLarge;
    }
    const std::size_t start = out.size();
    const std::size_t end = start + static_cast<std::size_t>(decoded);
    out.resize(end + kWideCopy);
    unsigned char* const begin = out.data() + start;
    unsigned char* next = begin;
    ForEachToken(
        stored, length,
        [&](unsigned char byte) {
            *next++ = byte;
            return true;
        },
        [&](unsigned position, unsigned count) {
            CopyBack(next, count, static_cast<std::size_t>(next - begin), position);
            next += count;
            return true;
        });
    out.resize(end);
    return Status::Ok;
}

}  // namespace vbf
