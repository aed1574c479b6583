#include "vbf/codecs/LzssEncoder.h"
#include "vbf/codecs/LzssFormat.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vbf {

namespace {

using namespace lzss;

// Further back than the ring reaches from any place in the data: the end of every chain.
constexpr std::int32_t kNowhere = -2 * std::int32_t{kRingSize};
// Places are kept in 32 bits, counted from a base that moves on by this much whenever they
// reach it, so that data of any length fits: chain heads half the size of 64-bit ones miss
// the cache less.
constexpr std::int32_t kRebaseEvery = std::int32_t{1} << 30;

// The longest copy at a place of the data: `length` bytes (below kShortestCopy: none) from
// `distance` bytes back. `greedyLength` is the longest that the greedy encoder finds there,
// which leaves out the ring's zeros from before the data.
struct Match {
    std::uint8_t length = 0;
    std::uint8_t greedyLength = 0;
    std::uint16_t distance = 0;
};

// Spelled out, compilers make it one load.
inline std::uint64_t LoadLittleEndian64(const unsigned char* at) {
    return std::uint64_t{at[7]} << 56 | std::uint64_t{at[6]} << 48 | std::uint64_t{at[5]} << 40 |
           std::uint64_t{at[4]} << 32 | std::uint64_t{at[3]} << 24 | std::uint64_t{at[2]} << 16 |
           std::uint64_t{at[1]} << 8 | std::uint64_t{at[0]};
}

// How many of the first `limit` bytes at `a` and `b` are equal. A whole copy's worth is
// compared eight bytes at a time: the lowest differing bit tells the first differing byte.
unsigned Matched(const unsigned char* a, const unsigned char* b, unsigned limit) {
    if (limit == kLongestCopy) {
        for (unsigned n = 0; n < 16; n += 8) {
            const std::uint64_t differ = LoadLittleEndian64(a + n) ^ LoadLittleEndian64(b + n);
            if (differ != 0) return n + static_cast<unsigned>(__builtin_ctzll(differ)) / 8;
        }
        return a[16] == b[16] ? 17 : 16;
    }
    unsigned n = 0;
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// The earlier places of each key, nearest first, as far back as the ring reaches.
class Chains {
public:
    explicit Chains(std::size_t keys) : head_(keys, kNowhere) { previous_.fill(kNowhere); }

    std::int32_t Latest(unsigned key) const { return head_[key]; }
    // The place of the same key before `place`, which is one of the last 1024 added.
    std::int32_t Before(std::int32_t place) const { return previous_[place & (kRingSize - 1)]; }
    void Add(unsigned key, std::int32_t place) {
        previous_[place & (kRingSize - 1)] = head_[key];
        head_[key] = place;
    }
    // Places are counted from `shift` further on; those that fall out of reach become nowhere.
    void Rebase(std::int32_t shift) {
        const auto moved = [shift](std::int32_t place) { return std::max(place - shift, kNowhere); };
        std::transform(head_.begin(), head_.end(), head_.begin(), moved);
        std::transform(previous_.begin(), previous_.end(), previous_.begin(), moved);
    }

private:
    std::vector<std::int32_t> head_;
    std::array<std::int32_t, kRingSize> previous_{};
};

// Finds the longest copy at each place of the data, the places taken in order. The ring holds
// the 1024 bytes before the place, each at its index modulo 1024, and zeros for the bytes
// before the data; a copy reads them from ring position P - 1 for a 10-bit P other than 0, so
// every distance from 1 to 1024 can be named but the one that starts at ring position 1023.
//
// Copies of three bytes or more are looked for among the places of the same three bytes;
// where none is found, a copy of two bytes at the nearest place of the same two. Chaining by
// three bytes keeps the chains short in tables of 32-bit words, where every other pair of
// bytes is 00 00. The chains are by a hash of the bytes, small enough to stay in the cache:
// what else shares it fails the comparison.
class MatchFinder {
public:
    MatchFinder(const unsigned char* data, std::size_t length)
        : data_(data), length_(length), pairs_(std::size_t{1} << kHashBits), triples_(std::size_t{1} << kHashBits) {}

    Match At(std::size_t at) {
        Match match;
        const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(length_ - at, kLongestCopy));
        if (limit < kShortestCopy) return match;
        if (at - base_ == static_cast<std::size_t>(kRebaseEvery)) {
            base_ += kRebaseEvery;
            pairs_.Rebase(kRebaseEvery);
            triples_.Rebase(kRebaseEvery);
        }
        const auto here = static_cast<std::int32_t>(at - base_);
        const std::uint32_t pair = std::uint32_t{data_[at]} << 8 | data_[at + 1];
        if (limit > kShortestCopy) {
            const unsigned triple = Hash(pair << 8 | data_[at + 2]);
            FromTriples(here, limit, triples_.Latest(triple), match);
            triples_.Add(triple, here);
        }
        if (match.length <= kShortestCopy) FromPairs(here, pairs_.Latest(Hash(pair)), match);
        pairs_.Add(Hash(pair), here);
        match.greedyLength = match.length;
        if (at < kRingSize && match.length < limit) FromZeros(at, limit, match);
        return match;
    }

private:
    static constexpr unsigned kHashBits = 14;

    static unsigned Hash(std::uint32_t bytes) { return (bytes * 0x9E3779B1u) >> (32 - kHashBits); }

    // Whether a copy from `from` starts at a ring position that P - 1 can name: any but 1023.
    // The base moves by whole rings, so `from` counted from it has the same ring position.
    static bool Nameable(std::int32_t from) { return (from & (kRingSize - 1)) != kRingSize - 1; }

    // `here` and `from` count from the base.
    void FromTriples(std::int32_t here, unsigned limit, std::int32_t from, Match& match) const {
        const unsigned char* const origin = data_ + base_;
        const unsigned char* const wanted = origin + here;
        for (; here - from <= std::int32_t{kRingSize}; from = triples_.Before(from)) {
            const unsigned char* const source = origin + from;
            // A copy that does not reach past the best one's length is no longer.
            if (source[match.length] != wanted[match.length]) continue;
            const unsigned length = Matched(source, wanted, limit);
            if (length > match.length && Nameable(from)) {
                match.length = static_cast<std::uint8_t>(length);
                match.distance = static_cast<std::uint16_t>(here - from);
                if (length == limit) return;
            }
        }
    }

    void FromPairs(std::int32_t here, std::int32_t from, Match& match) const {
        const unsigned char* const origin = data_ + base_;
        for (; here - from <= std::int32_t{kRingSize}; from = pairs_.Before(from)) {
            if (Matched(origin + from, origin + here, kShortestCopy) != kShortestCopy || !Nameable(from)) continue;
            match.length = kShortestCopy;
            match.distance = static_cast<std::uint16_t>(here - from);
            return;
        }
    }

    // Copies that start in the zeros before the data (the base is still the data's start).
    // Those that start 17 bytes back or more read zeros only, all alike; those that start
    // nearer go on into the data.
    void FromZeros(std::size_t at, unsigned limit, Match& match) const {
        if (data_[at] != 0) return;
        const auto here = static_cast<std::int64_t>(at);
        const std::int64_t farthest = std::max<std::int64_t>(here - kRingSize, -std::int64_t{kLongestCopy});
        for (std::int64_t from = farthest; from <= -2; ++from) {  // -1 is ring position 1023
            unsigned length = 0;
            while (length < limit && (from + length < 0 ? 0 : data_[from + length]) == data_[here + length]) ++length;
            if (length > match.length) {
                match.length = static_cast<std::uint8_t>(length);
                match.distance = static_cast<std::uint16_t>(here - from);
                if (length == limit) return;
            }
        }
    }

    const unsigned char* const data_;
    const std::size_t length_;
    std::size_t base_ = 0;  // where places are counted from: a multiple of kRebaseEvery
    Chains pairs_;
    Chains triples_;
};

// Bits most significant first, the last byte padded with zero bits.
class BitWriter {
public:
    explicit BitWriter(std::vector<unsigned char>& out) : out_(out) {}

    void Put(unsigned value, unsigned width) {
        bits_ = bits_ << width | value;
        count_ += width;
        if (count_ >= 32) {
            count_ -= 32;
            const auto word = static_cast<std::uint32_t>(bits_ >> count_);
            out_.push_back(static_cast<unsigned char>(word >> 24));
            out_.push_back(static_cast<unsigned char>(word >> 16));
            out_.push_back(static_cast<unsigned char>(word >> 8));
            out_.push_back(static_cast<unsigned char>(word));
        }
    }

    void Finish() {
        for (; count_ >= 8; count_ -= 8) out_.push_back(static_cast<unsigned char>(bits_ >> (count_ - 8)));
        if (count_ > 0) out_.push_back(static_cast<unsigned char>(bits_ << (8 - count_)));
        count_ = 0;
    }

private:
    std::vector<unsigned char>& out_;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

// Finds the matches from `start` on, up to the first place at least kLzssParsePiece bytes on
// (or the end of the data) where the greedy encoder starts a token.
void FindPiece(MatchFinder& finder, std::size_t start, std::size_t length, std::vector<Match>& matches) {
    matches.clear();
    std::size_t greedyNext = start;
    for (std::size_t at = start; at < greedyNext || (at < length && at - start < kLzssParsePiece); ++at) {
        const Match match = finder.At(at);
        matches.push_back(match);
        if (at == greedyNext) greedyNext += match.greedyLength >= kShortestCopy ? match.greedyLength : 1;
    }
}

// The bits that the rest of a piece takes from each of its places on, filled in from the end
// back, with the cheapest of the runs of 2, 4 and 8 places from each: the cheapest of up to 16
// places is then the cheaper of two runs that overlap.
class CostsToEnd {
public:
    // A piece of `n` bytes, whose end costs nothing. The runs from the last places reach past
    // the end, where places cost more than any other.
    void Start(std::size_t n) {
        runs_.assign(n + 1 + 8, Runs{UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX});
        Set(n, 0);
    }
    std::uint32_t At(std::size_t i) const { return runs_[i][0]; }
    // Once every place after i is set.
    void Set(std::size_t i, std::uint32_t cost) {
        Runs& runs = runs_[i];
        runs[0] = cost;
        runs[1] = std::min(cost, runs_[i + 1][0]);
        runs[2] = std::min(runs[1], runs_[i + 2][1]);
        runs[3] = std::min(runs[2], runs_[i + 4][2]);
    }
    // Of the places `first` to `last`, 1 to 16 of them, all set.
    std::uint32_t Cheapest(std::size_t first, std::size_t last) const {
        static constexpr unsigned char kRunFor[] = {0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3};
        const unsigned run = kRunFor[last - first + 1];
        return std::min(runs_[first][run], runs_[last + 1 - (std::size_t{1} << run)][run]);
    }

private:
    using Runs = std::array<std::uint32_t, 4>;  // the cheapest of 1, 2, 4 and 8 places from one
    std::vector<Runs> runs_;
};

// The cheapest tokens for a piece: `steps[i]` is the length of the token that starts at byte
// i of the piece (1: a literal). Every copy costs the same, so the cheapest copy at i is the
// one to the cheapest place it can reach; among equally cheap tokens the longest.
void ChooseTokens(const std::vector<Match>& matches, CostsToEnd& costs, std::vector<std::uint8_t>& steps) {
    const std::size_t n = matches.size();
    costs.Start(n);
    steps.resize(n);
    for (std::size_t i = n; i-- > 0;) {
        const unsigned longest = static_cast<unsigned>(std::min<std::size_t>(matches[i].length, n - i));
        unsigned step = 1;
        std::uint32_t best = kLiteralBits + costs.At(i + 1);
        if (longest >= kShortestCopy) {
            const std::uint32_t cheapest = costs.Cheapest(i + kShortestCopy, i + longest);
            if (kCopyBits + cheapest <= best) {
                best = kCopyBits + cheapest;
                for (step = longest; costs.At(i + step) != cheapest;) --step;
            }
        }
        costs.Set(i, best);
        steps[i] = static_cast<std::uint8_t>(step);
    }
}

void WriteTokens(const unsigned char* data, std::size_t start, const std::vector<Match>& matches,
                 const std::vector<std::uint8_t>& steps, BitWriter& out) {
    for (std::size_t i = 0; i < steps.size(); i += steps[i]) {
        const std::size_t at = start + i;
        if (steps[i] == 1) {
            out.Put(0x100 | data[at], kLiteralBits);
            continue;
        }
        // The copy's source, as ring position P - 1.
        const unsigned position = static_cast<unsigned>((at - matches[i].distance) % kRingSize) + 1;
        out.Put(position << 4 | (steps[i] - kShortestCopy), kCopyBits);
    }
}

}  // namespace

std::vector<unsigned char> EncodeLzss(const unsigned char* data, std::size_t length) {
    std::vector<unsigned char> stored;
    // As much as literals alone would take: the output is never moved as it grows, and what
    // it does not use is never touched.
    stored.reserve(length / 8 * kLiteralBits + kLiteralBits);
    BitWriter out(stored);
    MatchFinder finder(data, length);
    std::vector<Match> matches;
    CostsToEnd costs;
    std::vector<std::uint8_t> steps;
    for (std::size_t start = 0; start < length; start += matches.size()) {
        FindPiece(finder, start, length, matches);
        ChooseTokens(matches, costs, steps);
        WriteTokens(data, start, matches, steps, out);
    }
    out.Finish();
    return stored;
}

}  // namespace vbf
