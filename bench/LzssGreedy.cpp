/*
 * Encodes a buffer in the LZSS bit format as a greedy encoder: at each position it walks a hash
 * chain of earlier places sharing the next two bytes, keeps the longest copy within the 1024-byte
 * ring, and emits either a 15-bit copy token or a 9-bit literal. A BitWriter packs the tokens most
 * significant bit first into bytes, and Finish must be called once at the end to flush a partly
 * filled byte.
 */
#include "bench/LzssGreedy.h"

#include <cstdint>

namespace {

constexpr unsigned kRing = 1024;
constexpr unsigned kShortest = 2;
constexpr unsigned kLongest = 17;

class BitWriter {
public:
    void Put(unsigned value, unsigned width) {
        // Bits go from the highest of `width` down; for example Put(1, 1) then Put(0x41, 8) fills
        // the byte 1010 0000 and leaves one bit pending, which Finish pads to 0x80.
        for (unsigned i = width; i-- > 0;) {
            current_ = static_cast<unsigned char>(current_ << 1 | ((value >> i) & 1));
            if (++filled_ == 8) {
                bytes.push_back(current_);
                current_ = 0;
                filled_ = 0;
            }
        }
    }
    void Finish() {
        if (filled_ > 0) bytes.push_back(static_cast<unsigned char>(current_ << (8 - filled_)));
    }
    std::vector<unsigned char> bytes;

private:
    unsigned char current_ = 0;
    unsigned filled_ = 0;
};

}  // namespace

// With a chain of earlier places of each two-byte prefix within the ring's reach. The data
// ends with the last token, its byte padded with zero bits: no end position is written.
std::vector<unsigned char> EncodeLzssGreedy(const unsigned char* data, std::size_t length) {
    BitWriter out;
    // One slot for each of the 65536 two-byte prefixes, holding its latest position, with -1 for
    // none; `previous` links each position to the earlier one of the same prefix.
    std::vector<std::int64_t> head(1 << 16, -1);
    std::vector<std::int64_t> previous(length, -1);
    // Reads data[at + 1], so it is called only where at + 1 < length; `remember` and the search
    // both check this.
    const auto prefix = [&](std::size_t at) { return data[at] << 8 | data[at + 1]; };
    const auto remember = [&](std::size_t at) {
        if (at + 1 >= length) return;
        previous[at] = head[prefix(at)];
        head[prefix(at)] = static_cast<std::int64_t>(at);
    };
    for (std::size_t at = 0; at < length;) {
        unsigned best = 0;
        std::size_t bestFrom = 0;
        if (at + 1 < length) {
            // The chain runs from the nearest place backwards, so once the distance passes the
            // ring's 1024 bytes every later entry is farther still.
            for (std::int64_t from = head[prefix(at)]; from >= 0 && at - from <= kRing; from = previous[from]) {
                // Ring position P - 1 = from mod 1024: P = 0 would end the data.
                if ((from + 1) % kRing == 0) continue;
                unsigned matched = 0;
                while (matched < kLongest && at + matched < length && data[from + matched] == data[at + matched]) ++matched;
                // Only a strictly longer match replaces the best, so among equal lengths the
                // nearest place wins.
                if (matched > best) {
                    best = matched;
                    bestFrom = static_cast<std::size_t>(from);
                }
                if (best == kLongest) break;
            }
        }
        // For "abcabc" at 3 this writes 0, P = 1 in 10 bits and count 3 - 2 = 1 in 4 bits; lengths
        // 2 to 17 fit the count's 0 to 15.
        if (best >= kShortest) {
            out.Put(0, 1);
            out.Put(static_cast<unsigned>((bestFrom + 1) % kRing), 10);
            out.Put(best - kShortest, 4);
        } else {
            best = 1;
            out.Put(1, 1);
            out.Put(data[at], 8);
        }
        // Every position that a token covers goes into the chains, those inside copies too, so
        // later searches can find them.
        for (unsigned i = 0; i < best; ++i) remember(at + i);
        at += best;
    }
    out.Finish();
    return out.bytes;
}
