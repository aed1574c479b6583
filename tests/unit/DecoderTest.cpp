// The decoders of compressed block data. LZSS: byte sequences whose decoded bytes were worked
// out by hand from the bit layout, round trips through an encoder of the tests' own, and
// arbitrary bytes against a plain decoder. LZMA: streams from the xz tool and from liblzma's
// encoders, damaged ones, and the dictionary that vbfpack's encoder names. Both: every way of
// cutting the stored data into pieces decodes the same, the decoder starts each block afresh,
// and the sink may stop it.
#include <gtest/gtest.h>
#include <lzma.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "vbf/codecs/Decoders.h"
#include "vbf/codecs/Encoders.h"
#include "vbf/DataFormat.h"

using namespace std::string_literals;

namespace {

using Bytes = std::vector<unsigned char>;
using vbf::Status;

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using vbf::Compression;

// Keeps what is decoded; refuses the piece that would take it past `most` bytes.
class Collector : public vbf::DecodedSink {
public:
    explicit Collector(std::uint64_t most = kNoLimit) : most_(most) {}

    Status Decoded(const unsigned char* data, std::size_t length) override {
        if (out.size() + length > most_) return Status::DecodedTooLarge;
        out.insert(out.end(), data, data + length);
        return Status::Ok;
    }

    Bytes out;

private:
    const std::uint64_t most_;
};

struct Decoded {
    Status status;
    Bytes out;
};

// Feeds `stored` to `decoder` as one block, `piece` bytes at a time (0: whole).
Status FeedBlock(vbf::BlockDecoder& decoder, const Bytes& stored, std::size_t piece) {
    decoder.Start();
    const std::size_t step = piece == 0 ? std::max<std::size_t>(stored.size(), 1) : piece;
    for (std::size_t at = 0; at < stored.size(); at += step) {
        const Status status = decoder.Feed(stored.data() + at, std::min(step, stored.size() - at));
        if (status != Status::Ok) return status;
    }
    return decoder.Finish();
}

Decoded DecodeInPieces(Compression compression, const Bytes& stored, std::size_t piece,
                       std::uint64_t memoryLimit = vbf::kDecoderMemoryLimit) {
    Collector sink;
    const auto decoder = vbf::MakeDecoder(compression, sink, memoryLimit);
    const Status status = FeedBlock(*decoder, stored, piece);
    return {status, sink.out};
}

// Decodes `stored` whole, and checks that pieces which cut it anywhere (inside tokens, at
// every bit offset) decode the same.
Decoded Decode(Compression compression, const Bytes& stored) {
    const Decoded whole = DecodeInPieces(compression, stored, 0);
    for (const std::size_t piece : {1, 2, 3, 7, 8, 9, 4096}) {
        const Decoded cut = DecodeInPieces(compression, stored, piece);
        EXPECT_EQ(cut.status, whole.status) << "in pieces of " << piece;
        EXPECT_EQ(cut.out, whole.out) << "in pieces of " << piece;
    }
    return whole;
}

const Bytes kText = FromText("Flash me, ECU! Flash me, ECU! Flash me, ECU! Flash me, ECU! ");

// ----- LZSS: bit layouts worked out by hand -----
//
// A literal is 1 and 8 bits; a copy is 0, a 10-bit position P and a 4-bit count C, and
// copies C + 2 bytes from ring position P - 1 on. Spaces separate the tokens below.

struct LzssCase {
    const char* name;
    Bytes stored;
    Bytes decoded;
};

void PrintTo(const LzssCase& c, std::ostream* out) { *out << c.name; }

class LzssHandMade : public ::testing::TestWithParam<LzssCase> {};

TEST_P(LzssHandMade, DecodesToTheBytesWorkedOutByHand) {
    const LzssCase& c = GetParam();
    const Decoded result = Decode(Compression::Lzss, c.stored);
    EXPECT_EQ(result.status, Status::Ok);
    EXPECT_EQ(result.out, c.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LzssHandMade,
    ::testing::Values(
        LzssCase{"NoInput", {}, {}},
        // 1 01000001  1 01000010  000000 (padding)
        LzssCase{"LiteralsThenZeroPadding", {0xA0, 0xD0, 0x80}, FromText("AB")},
        // 1 'a'  1 'b'  1 'c'  0 0000000001 0001 (3 bytes from position 0)  000000
        LzssCase{"CopyOfEarlierBytes", {0xB0, 0xD8, 0xAC, 0x60, 0x04, 0x40}, FromText("abcabc")},
        // 1 'a'  1 'b'  0 0000000001 0010 (4 bytes from position 0, two of them written by
        // the copy itself)  0000000
        LzssCase{"CopyOverlapsWhatItWrites", {0xB0, 0xD8, 0x80, 0x09, 0x00}, FromText("ababab")},
        // 1 'Z'  0 0000000000 1111 (the end)  1 'Q'  0000000
        LzssCase{"PositionZeroEndsTheData", {0xAD, 0x00, 0x0F, 0xA8, 0x80}, FromText("Z")},
        // 1 01000001  1 111111 (a literal missing its last two bits)
        LzssCase{"LiteralCutShortByTheEnd", {0xA0, 0xFF}, FromText("A")},
        // 1 01000001  0 111111 (a copy whose position is cut short: not read as zeros)
        LzssCase{"CopyCutShortByTheEnd", {0xA0, 0xBF}, FromText("A")},
        // 1 11111111  0 0000000001 1111 (17 bytes from position 0): 3 bytes give 18
        LzssCase{"BlockThatExpands", {0xFF, 0x80, 0x1F}, Bytes(18, 0xFF)},
        // 0 1000000001 0010 (4 bytes from position 512, never written)  1 'k'
        LzssCase{"CopyFromTheZeroFilledRing", {0x40, 0x25, 0x6B}, {0, 0, 0, 0, 'k'}},
        // 1 'a'  1 'b'  0 1111111111 0010 (4 bytes from position 1022: 1022 and 1023 never
        // written, then 0 and 1)  0000000
        LzssCase{"CopyWrapsPastTheRingsEnd", {0xB0, 0xD8, 0x9F, 0xF9, 0x00}, {'a', 'b', 0, 0, 'a', 'b'}}),
    [](const auto& info) { return std::string(info.param.name); });

// ----- LZSS: an encoder of the tests' own -----

class BitWriter {
public:
    void Literal(unsigned char byte) {
        Put(1, 1);
        Put(byte, 8);
    }
    void Copy(unsigned position, unsigned count) {
        Put(0, 1);
        Put(position, 10);
        Put(count, 4);
    }
    void End() { Copy(0, 0); }
    const Bytes& bytes() const { return bytes_; }

private:
    void Put(unsigned value, unsigned width) {
        while (width-- > 0) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if ((value >> width) & 1) bytes_.back() |= static_cast<unsigned char>(0x80 >> (bits_ % 8));
            ++bits_;
        }
    }

    Bytes bytes_;
    std::size_t bits_ = 0;
};

// Greedy: at each byte, the longest copy from any ring position, where the copy may read
// bytes that it writes itself.
class LzssEncoder {
public:
    Bytes Encode(const Bytes& data, bool endMarker) {
        std::size_t at = 0;
        while (at < data.size()) {
            unsigned bestFrom = 0, bestLength = 0;
            for (unsigned from = 0; from + 1 < kRing; ++from) {
                const unsigned length = CopyLength(data, at, from);
                if (length > bestLength) {
                    bestFrom = from;
                    bestLength = length;
                }
            }
            if (bestLength >= 2) {
                bits_.Copy(bestFrom + 1, bestLength - 2);
            } else {
                bestLength = 1;
                bits_.Literal(data[at]);
            }
            for (unsigned i = 0; i < bestLength; ++i) Put(data[at + i]);
            at += bestLength;
        }
        if (endMarker) bits_.End();
        return bits_.bytes();
    }

private:
    static constexpr unsigned kRing = 1024;
    static constexpr unsigned kLongest = 17;

    unsigned CopyLength(const Bytes& data, std::size_t at, unsigned from) const {
        unsigned length = 0;
        while (length < kLongest && at + length < data.size()) {
            const unsigned source = (from + length) % kRing;
            // The copy has already put data[at + written] where it now reads.
            const unsigned written = (source + kRing - write_) % kRing;
            const unsigned char byte = written < length ? data[at + written] : ring_[source];
            if (byte != data[at + length]) break;
            ++length;
        }
        return length;
    }

    void Put(unsigned char byte) {
        ring_[write_] = byte;
        write_ = (write_ + 1) % kRing;
    }

    BitWriter bits_;
    std::array<unsigned char, kRing> ring_{};
    unsigned write_ = 0;
};

Bytes LzssEncode(const Bytes& data, bool endMarker = false) { return LzssEncoder().Encode(data, endMarker); }

Bytes RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

// Text with repeats near and far, a stretch of noise, and runs: many copies of every
// length, and more than the ring holds.
Bytes MixedData() {
    Bytes data;
    for (int i = 0; i < 60; ++i) {
        const Bytes line = FromText("block " + std::to_string(i * 37 % 11) + ": erase, write, verify;\n");
        data.insert(data.end(), line.begin(), line.end());
        if (i % 20 == 7) data = Concat(data, RandomBytes(700, i));
        if (i % 15 == 3) data.insert(data.end(), 40 + i, static_cast<unsigned char>(i));
    }
    return data;
}

// Repeats of every period up to the wide copy's length: copies that overlap what they write,
// from 1 to 16 bytes back.
Bytes ShortPeriods() {
    Bytes data;
    for (unsigned period = 1; period <= 16; ++period) {
        for (unsigned i = 0; i < 3 * 17 + period; ++i) data.push_back(static_cast<unsigned char>('a' + i % period));
    }
    return data;
}

TEST(LzssRoundTrip, TheRingWrapsAfter1024Bytes) {
    BitWriter bits;
    for (int i = 0; i < 1024; ++i) bits.Literal('a');
    // Stored at ring positions 0, 1, 2 over the first three 'a's.
    bits.Literal('x');
    bits.Literal('y');
    bits.Literal('z');
    bits.Copy(1, 1);  // 3 bytes from position 0: "xyz", stored at positions 3, 4, 5
    bits.Copy(7, 0);  // 2 bytes from position 6, still from the first round: "aa"

    const Decoded result = Decode(Compression::Lzss, bits.bytes());
    EXPECT_EQ(result.status, Status::Ok);
    EXPECT_EQ(result.out, Concat(Bytes(1024, 'a'), FromText("xyzxyzaa")));
}

struct RoundTripCase {
    const char* name;
    Bytes data;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name << " (" << c.data.size() << " bytes)"; }

class LzssRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(LzssRoundTrip, GivesBackTheData) {
    const Bytes& data = GetParam().data;
    EXPECT_EQ(Decode(Compression::Lzss, LzssEncode(data)).out, data);
}

TEST_P(LzssRoundTrip, IgnoresWhatFollowsTheEnd) {
    const Bytes& data = GetParam().data;
    const Decoded result = Decode(Compression::Lzss, Concat(LzssEncode(data, true), RandomBytes(40, 1)));
    EXPECT_EQ(result.status, Status::Ok);
    EXPECT_EQ(result.out, data);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LzssRoundTrip,
    // From less than the reader's 8-byte word to several times the ring.
    ::testing::Values(RoundTripCase{"OneByte", {0x5A}},
                      RoundTripCase{"Noise", RandomBytes(1500, 7)},
                      RoundTripCase{"Zeros", Bytes(3000, 0)},
                      RoundTripCase{"ShortPeriods", ShortPeriods()},
                      RoundTripCase{"Mixed", MixedData()}),
    [](const auto& info) { return std::string(info.param.name); });

// An encoder that wrote literals only would leave the copies untested by the round trips.
TEST(LzssEncoderOfTheTests, CompressesSoThatTheRoundTripsCopy) {
    const Bytes data = MixedData();
    // Half of it is noise, which stays literal at 9 bits a byte.
    EXPECT_LT(LzssEncode(data).size(), data.size() * 3 / 4);
}

// ----- LZMA -----

Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// kText by the xz tool (xz 5.4.1, -6): .xz with a CRC-32 check and the legacy .lzma.
const Bytes kToolXz = FromHex(
    "fd377a585a0000016922de360200210116000000742fe5a3e0003b00175d00231b082766aef2d6717d34788a71"
    "b182294638c7ec00000000a1d5c72c00012f3cc1f1f51d9042990d010000000001595a");
const Bytes kToolLzma = FromHex(
    "5d00008000ffffffffffffffff00231b082766aef2d6717d34788a71b1822946390ce0b3ffffdf940000");
// Where the .xz keeps the CRC-32 of the data, and a byte of the compressed data.
constexpr std::size_t kToolXzCheck = 56;
constexpr std::size_t kToolXzData = 40;

Bytes XzEncode(const Bytes& data) {
    Bytes stream(lzma_stream_buffer_bound(data.size()));
    std::size_t size = 0;
    EXPECT_EQ(lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr, data.data(), data.size(), stream.data(), &size,
                                      stream.size()),
              LZMA_OK);
    stream.resize(size);
    return stream;
}

// The legacy container, with no size in its header and an end marker, as the xz tool
// writes it.
Bytes LzmaAloneEncode(const Bytes& data) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 1);
    lzma_stream encoder = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_encoder(&encoder, &options), LZMA_OK);
    Bytes stream(data.size() + data.size() / 2 + 1024);
    encoder.next_in = data.data();
    encoder.avail_in = data.size();
    encoder.next_out = stream.data();
    encoder.avail_out = stream.size();
    EXPECT_EQ(lzma_code(&encoder, LZMA_FINISH), LZMA_STREAM_END);
    stream.resize(stream.size() - encoder.avail_out);
    lzma_end(&encoder);
    return stream;
}

Bytes Changed(Bytes bytes, std::size_t at) {
    bytes[at] ^= 0x01;
    return bytes;
}

Bytes CutShort(Bytes bytes, std::size_t by) {
    bytes.resize(bytes.size() - by);
    return bytes;
}

// The .lzma header's dictionary size (little-endian, after the properties byte) set to 1 GiB.
Bytes WithGigabyteDictionary(Bytes lzma) {
    lzma[1] = 0x00;
    lzma[2] = 0x00;
    lzma[3] = 0x00;
    lzma[4] = 0x40;
    return lzma;
}

// More than the decoder's chunk of output, so that it decodes in several.
const Bytes kLargeData = Concat(MixedData(), Concat(Bytes(600000, 'E'), RandomBytes(5000, 3)));

struct LzmaCase {
    const char* name;
    Bytes stored;
    Status status;
    Bytes decoded;  // when Ok
};

void PrintTo(const LzmaCase& c, std::ostream* out) { *out << c.name; }

class LzmaStreams : public ::testing::TestWithParam<LzmaCase> {};

TEST_P(LzmaStreams, DecodeOrAreRefused) {
    const LzmaCase& c = GetParam();
    const Decoded result = Decode(Compression::Lzma, c.stored);
    EXPECT_EQ(result.status, c.status);
    if (c.status == Status::Ok) {
        EXPECT_EQ(result.out, c.decoded);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LzmaStreams,
    ::testing::Values(
        LzmaCase{"XzFromTheXzTool", kToolXz, Status::Ok, kText},
        LzmaCase{"LegacyLzmaFromTheXzTool", kToolLzma, Status::Ok, kText},
        LzmaCase{"LargeXz", XzEncode(kLargeData), Status::Ok, kLargeData},
        LzmaCase{"LargeLegacyLzma", LzmaAloneEncode(kLargeData), Status::Ok, kLargeData},
        LzmaCase{"TwoXzStreams", Concat(kToolXz, XzEncode(FromText("more"))), Status::Ok,
                 Concat(kText, FromText("more"))},
        LzmaCase{"Empty", {}, Status::CorruptCompressedData, {}},
        LzmaCase{"NotAStream", FromText("Flash me, ECU!"), Status::CorruptCompressedData, {}},
        LzmaCase{"XzWithAChangedCheck", Changed(kToolXz, kToolXzCheck), Status::CorruptCompressedData, {}},
        LzmaCase{"XzWithAChangedDataByte", Changed(kToolXz, kToolXzData), Status::CorruptCompressedData, {}},
        LzmaCase{"XzCutShort", CutShort(kToolXz, 1), Status::CorruptCompressedData, {}},
        LzmaCase{"LegacyLzmaCutShort", CutShort(kToolLzma, 3), Status::CorruptCompressedData, {}},
        LzmaCase{"XzThenGarbage", Concat(kToolXz, FromText("junk")), Status::CorruptCompressedData, {}},
        LzmaCase{"LegacyLzmaThenGarbage", Concat(kToolLzma, FromText("junk")), Status::CorruptCompressedData, {}},
        // Decodable, but the decoder would allocate more than it may.
        LzmaCase{"DictionaryOverTheMemoryLimit", WithGigabyteDictionary(kToolLzma), Status::DecoderNeedsMoreMemory,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether this process can have `bytes` of address space in one piece: a 32-bit process has
// 2 GiB, which the system's and an emulator's own mappings may leave in smaller pieces.
bool CanAllocateInOnePiece(std::size_t bytes) {
    void* piece = std::malloc(bytes);
    std::free(piece);
    return piece != nullptr;
}

TEST(LzmaMemoryLimit, TellsWhatTheStreamNeedsAndDecodesUnderAHigherLimit) {
    const Bytes stored = WithGigabyteDictionary(LzmaAloneEncode(kText));
    Collector sink;
    const auto decoder = vbf::MakeDecoder(Compression::Lzma, sink, vbf::kDecoderMemoryLimit);
    EXPECT_EQ(FeedBlock(*decoder, stored, 0), Status::DecoderNeedsMoreMemory);
    EXPECT_GE(decoder->MemoryNeeded(), std::uint64_t{1} << 30);
    EXPECT_LT(decoder->MemoryNeeded(), std::uint64_t{1100} << 20);
    if (!CanAllocateInOnePiece(std::size_t{1100} << 20)) {
        GTEST_SKIP() << "this process cannot have the 1 GiB dictionary's address space in one piece";
    }
    // liblzma allocates the whole dictionary; the system takes its pages only as they are written.
    const Decoded raised = DecodeInPieces(Compression::Lzma, stored, 0, std::uint64_t{2} << 30);
    EXPECT_EQ(raised.status, Status::Ok);
    EXPECT_EQ(raised.out, kText);
}

// ----- LZMA: the blocks that vbfpack writes -----

// The decoded bytes of `stored` by liblzma's .lzma decoder, which takes any dictionary size,
// as the LZMA SDK's does.
Bytes LzmaAloneDecode(const Bytes& stored) {
    lzma_stream decoder = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_decoder(&decoder, kNoLimit), LZMA_OK);
    Bytes data(8 << 20);
    decoder.next_in = stored.data();
    decoder.avail_in = stored.size();
    decoder.next_out = data.data();
    decoder.avail_out = data.size();
    EXPECT_EQ(lzma_code(&decoder, LZMA_FINISH), LZMA_STREAM_END);
    EXPECT_EQ(decoder.avail_in, 0u);
    data.resize(data.size() - decoder.avail_out);
    lzma_end(&decoder);
    return data;
}

// `length` bytes of kLargeData, repeated as needed.
Bytes LargeDataOfLength(std::size_t length) {
    Bytes data(length);
    for (std::size_t at = 0; at < length; ++at) data[at] = kLargeData[at % kLargeData.size()];
    return data;
}

// The .lzma header names the block's length as its dictionary, however liblzma's encoder
// rounds it (to 2^n or 2^n + 2^(n-1)) and where the encoder needs its 4 KiB minimum: a device
// allocates what the header names.
class LzmaEncoderDictionary : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LzmaEncoderDictionary, IsTheBlocksLengthAndDecodes) {
    const Bytes data = LargeDataOfLength(GetParam());
    const Bytes stored = vbf::EncodeBlock(Compression::Lzma, data.data(), data.size());
    ASSERT_GE(stored.size(), 13u);
    EXPECT_EQ(std::uint32_t{stored[1]} | std::uint32_t{stored[2]} << 8 | std::uint32_t{stored[3]} << 16 |
                  std::uint32_t{stored[4]} << 24,
              data.size());
    EXPECT_EQ(LzmaAloneDecode(stored), data);
    const Decoded ours = Decode(Compression::Lzma, stored);
    EXPECT_EQ(ours.status, Status::Ok);
    EXPECT_EQ(ours.out, data);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LzmaEncoderDictionary, ::testing::Values(0, 100, (1 << 20) + 3));

// ----- Both -----

// A decoder serves the blocks of a file one after another: nothing of a block, not even a
// failure, reaches into the next.
TEST(BlockDecoders, StartEachBlockAfresh) {
    struct Case {
        Compression compression;
        Bytes first;
        Bytes second;
        Bytes decoded;  // of the second
    };
    const Case cases[] = {
        // The second copies from ring positions that it never wrote: zeros, not the first's.
        {Compression::Lzss, LzssEncode(MixedData()), {0x40, 0x25, 0x6B}, {0, 0, 0, 0, 'k'}},
        {Compression::Lzss, Bytes(5000, 0xFF), LzssEncode(kText, true), kText},
        {Compression::Lzma, CutShort(XzEncode(kLargeData), 7), kToolLzma, kText},
        {Compression::Lzma, XzEncode(kLargeData), kToolXz, kText},
    };
    for (const Case& c : cases) {
        Collector sink;
        const auto decoder = vbf::MakeDecoder(c.compression, sink, vbf::kDecoderMemoryLimit);
        FeedBlock(*decoder, c.first, 3000);
        sink.out.clear();
        EXPECT_EQ(FeedBlock(*decoder, c.second, 0), Status::Ok);
        EXPECT_EQ(sink.out, c.decoded);
    }
}

// The data of a block goes on in pieces, and a sink that refuses one stops the decoding with
// its status, having been given only what came before.
TEST(BlockDecoders, StopWhenTheSinkRefuses) {
    const Bytes data = kLargeData;
    const std::pair<Compression, Bytes> streams[] = {
        {Compression::Lzss, LzssEncode(Concat(RandomBytes(1000, 2), Bytes(400000, 0x5A)))},
        {Compression::Lzma, XzEncode(data)},
    };
    for (const auto& [compression, stored] : streams) {
        const Bytes whole = DecodeInPieces(compression, stored, 0).out;
        ASSERT_GT(whole.size(), std::size_t{300000});
        Collector sink(300000);
        const auto decoder = vbf::MakeDecoder(compression, sink, vbf::kDecoderMemoryLimit);
        EXPECT_EQ(FeedBlock(*decoder, stored, 0), Status::DecodedTooLarge);
        EXPECT_GE(sink.out.size(), std::size_t{100000});  // the pieces before the refused one went on
        EXPECT_EQ(sink.out, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(sink.out.size())));
    }
}

// Straight from the bit layout, one bit and one byte at a time, with the ring kept.
Bytes PlainLzssDecode(const Bytes& stored) {
    std::array<unsigned char, 1024> ring{};
    unsigned write = 0;
    Bytes out;
    std::size_t bit = 0;
    const auto take = [&](unsigned width) {
        unsigned value = 0;
        for (unsigned i = 0; i < width; ++i, ++bit) value = value << 1 | ((stored[bit / 8] >> (7 - bit % 8)) & 1);
        return value;
    };
    const auto put = [&](unsigned char byte) {
        out.push_back(byte);
        ring[write] = byte;
        write = (write + 1) % 1024;
    };
    // A literal is 9 bits, a copy 15: the data ends where the bits left make no whole token.
    for (std::size_t left = stored.size() * 8; left >= 9; left = stored.size() * 8 - bit) {
        if (take(1) == 1) {
            put(static_cast<unsigned char>(take(8)));
            continue;
        }
        if (left < 15) break;
        const unsigned position = take(10);
        const unsigned count = take(4) + 2;
        if (position == 0) break;
        for (unsigned i = 0; i < count; ++i) put(ring[(position - 1 + i) % 1024]);
    }
    return out;
}

// Arbitrary tokens, none of which ends the data: many pieces of output, every kind of token at
// every place in them, copies reaching across the pieces' ends.
Bytes RandomTokens(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    BitWriter bits;
    for (std::size_t i = 0; i < count; ++i) {
        if (random() % 3 == 0) {
            bits.Copy(1 + random() % 1023, random() % 16);
        } else {
            bits.Literal(static_cast<unsigned char>(random()));
        }
    }
    return bits.bytes();
}

TEST(LzssArbitraryData, DecodesAsThePlainDecoderDoes) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const Bytes stored = RandomTokens(200000, seed);
        const Bytes expected = PlainLzssDecode(stored);
        ASSERT_GT(expected.size(), std::size_t{1} << 19);  // more than two pieces
        const Decoded result = Decode(Compression::Lzss, stored);
        EXPECT_EQ(result.status, Status::Ok);
        EXPECT_EQ(result.out, expected);
    }
}

}  // namespace
