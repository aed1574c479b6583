// The LZSS encoder: what it stores decodes to the data again through the library's streaming
// decoder, whole and in small pieces, for data that takes every kind of copy (from the ring's
// zeros, overlapping, a whole ring back, across the parse's pieces) and for data that takes
// none; its parse is as cheap as the cheapest, found the slow way; and where the longest copy
// at each byte is not the cheapest parse, it finds the cheaper one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "vbf/codecs/Decoders.h"
#include "vbf/codecs/LzssEncoder.h"

namespace {

using Bytes = std::vector<unsigned char>;
using vbf::Status;

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes RandomBytes(std::size_t length, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(length);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    return bytes;
}

// Noise with `pattern` at each of `places`: its only copies are from those places.
Bytes NoiseWith(const Bytes& pattern, const std::vector<std::size_t>& places, std::size_t length) {
    Bytes bytes = RandomBytes(length, 11);
    for (const std::size_t at : places) std::copy(pattern.begin(), pattern.end(), bytes.begin() + at);
    return bytes;
}

// Runs, repeated text, noise and repeats of what came before, in stretches of up to 600 bytes.
Bytes Mixed(std::size_t length) {
    std::mt19937 random(5);
    const std::string text = "ERR_0042 sensor 7 out of range; erase, write, verify. ";
    Bytes bytes;
    while (bytes.size() < length) {
        const std::size_t stretch = 1 + random() % 600;
        switch (random() % 4) {
            case 0: bytes.insert(bytes.end(), stretch, 0xFF); break;
            case 1:
                for (std::size_t i = 0; i < stretch; ++i) bytes.push_back(static_cast<unsigned char>(text[i % text.size()]));
                break;
            case 2: {
                const Bytes noise = RandomBytes(stretch, static_cast<unsigned>(random()));
                bytes.insert(bytes.end(), noise.begin(), noise.end());
                break;
            }
            default: {
                const std::size_t from = bytes.empty() ? 0 : random() % bytes.size();
                for (std::size_t i = 0; i < stretch && from + i < bytes.size(); ++i) bytes.push_back(bytes[from + i]);
            }
        }
    }
    bytes.resize(length);
    return bytes;
}

class Collector : public vbf::DecodedSink {
public:
    Status Decoded(const unsigned char* data, std::size_t length) override {
        out.insert(out.end(), data, data + length);
        return Status::Ok;
    }
    Bytes out;
};

// The streaming decoder's output for `stored`, fed `piece` bytes at a time.
Bytes Decode(const Bytes& stored, std::size_t piece) {
    Collector sink;
    const auto decoder = vbf::MakeLzssDecoder(sink);
    decoder->Start();
    for (std::size_t at = 0; at < stored.size(); at += piece) {
        EXPECT_EQ(decoder->Feed(stored.data() + at, std::min(piece, stored.size() - at)), Status::Ok);
    }
    EXPECT_EQ(decoder->Finish(), Status::Ok);
    return sink.out;
}

Bytes Encode(const Bytes& data) { return vbf::EncodeLzss(data.data(), data.size()); }

struct RoundTripCase {
    const char* name;
    Bytes data;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class LzssEncoderRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(LzssEncoderRoundTrip, DecodesToTheData) {
    const Bytes& data = GetParam().data;
    const Bytes stored = Encode(data);
    // Never more than literals alone would take.
    EXPECT_LE(stored.size(), (data.size() * 9 + 7) / 8);
    EXPECT_EQ(Decode(stored, std::max<std::size_t>(stored.size(), 1)), data);
    EXPECT_EQ(Decode(stored, 7), data);
}

const Bytes kPattern = FromText("a pattern of 17 b");

INSTANTIATE_TEST_SUITE_P(
    Table, LzssEncoderRoundTrip,
    ::testing::Values(
        RoundTripCase{"Empty", {}},
        RoundTripCase{"OneByte", {0x5A}},
        // From the first byte on, copies of the zeros that fill the ring before the data.
        RoundTripCase{"ZerosThatTheRingHoldsAtTheStart", Bytes(1500, 0x00)},
        // The data overwrites all but 16 of the ring's starting zeros; a copy of the 17 zeros
        // from them would reach one byte into the data.
        RoundTripCase{"ZerosOneMoreThanTheRingStillHolds", [] {
                          Bytes bytes(1008 + 17, 0x00);
                          for (std::size_t i = 0; i < 1008; ++i) bytes[i] = static_cast<unsigned char>(1 + i % 255);
                          return bytes;
                      }()},
        RoundTripCase{"LongRunsOfFF", [] {
                          Bytes bytes(70000, 0xFF);
                          bytes[30000] = 0x00;
                          return bytes;
                      }()},
        RoundTripCase{"RepeatedText", FromText(std::string(40, 'x') + "erase, write, verify; erase, write, verify; erase")},
        RoundTripCase{"PseudoRandom", RandomBytes(5000, 1)},
        // The pattern's only earlier place starts at ring position 1023, which no copy can
        // name (P = 0 ends the data).
        RoundTripCase{"PatternAtRingPosition1023", NoiseWith(kPattern, {1023, 1600}, 2000)},
        // The pattern's only earlier place is a whole ring back: the ring position about to
        // be written.
        RoundTripCase{"PatternAWholeRingBack", NoiseWith(kPattern, {100, 1124}, 1500)},
        RoundTripCase{"AcrossTheParsePieces", Mixed(3 * vbf::kLzssParsePiece + 123)}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// "ABCx", then "BCDEFGHy", then "ABCDEFGHz!". At the last A the longest copy is ABC, after
// which the rest of BCDEFGH goes as a second copy: the greedy encoder's tokens are ABCx as four
// literals, BC, six literals, ABC, DEFGH and two literals, 153 bits or 20 bytes. A as a literal
// and BCDEFGH as one copy save six bits: 147 bits, 19 bytes.
TEST(LzssEncoder, ChoosesALiteralWhereTheLongestCopyCostsMore) {
    const Bytes data = FromText("ABCxBCDEFGHyABCDEFGHz!");
    const Bytes stored = Encode(data);
    EXPECT_EQ(stored.size(), 19u);
    EXPECT_EQ(Decode(stored, stored.size()), data);
}

// The fewest bits that any parse of `data` takes, worked out the slow way: at every byte, the
// longest copy from trying every distance the ring allows, then the cheapest way to the end.
std::size_t CheapestParseBits(const Bytes& data) {
    const std::size_t n = data.size();
    Bytes ring(1024, 0x00);  // the zeros before the data, then the data
    ring.insert(ring.end(), data.begin(), data.end());
    std::vector<std::size_t> bits(n + 1, 0);
    for (std::size_t i = n; i-- > 0;) {
        std::size_t longest = 0;
        for (std::size_t distance = 1; distance <= 1024; ++distance) {
            if ((1024 + i - distance) % 1024 == 1023) continue;  // P = 0 ends the data
            std::size_t length = 0;
            while (length < 17 && i + length < n && ring[1024 + i - distance + length] == ring[1024 + i + length]) ++length;
            longest = std::max(longest, length);
        }
        bits[i] = 9 + bits[i + 1];
        for (std::size_t length = 2; length <= longest; ++length) bits[i] = std::min(bits[i], 15 + bits[i + length]);
    }
    return bits[0];
}

// Within one parse piece, no parse is cheaper.
TEST(LzssEncoder, TakesNoMoreBitsThanTheCheapestParse) {
    Bytes data(300, 0x00);
    const Bytes mixed = Mixed(vbf::kLzssParsePiece - data.size());
    data.insert(data.end(), mixed.begin(), mixed.end());
    const Bytes stored = Encode(data);
    EXPECT_EQ(stored.size(), (CheapestParseBits(data) + 7) / 8);
    EXPECT_EQ(Decode(stored, stored.size()), data);
}

// Copies reach into the zeros that fill the ring before the data, which the greedy encoder
// never reads: 24 zeros and a one are two copies and a literal, 39 bits or 5 bytes, where the
// greedy encoder starts with a literal zero and takes 48 bits.
TEST(LzssEncoder, CopiesTheZerosThatTheRingHoldsAtTheStart) {
    Bytes data(24, 0x00);
    data.push_back(0x01);
    const Bytes stored = Encode(data);
    EXPECT_EQ(stored.size(), 5u);
    EXPECT_EQ(Decode(stored, stored.size()), data);
}

}  // namespace
