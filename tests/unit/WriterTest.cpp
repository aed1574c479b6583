// The formats with real addresses, byte for byte: the binary with its fill, Intel HEX and
// S-records, from resolved data (segments in address order).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "vbf/writers/BinaryWriter.h"
#include "vbf/writers/IntelHexWriter.h"
#include "vbf/writers/SRecordWriter.h"

namespace {

// Collects written bytes in memory, and Commit only counts calls, so tests can see whether and how
// often a writer committed. Setting `failure` makes every Write return that error without storing
// anything.
class MemorySink : public vbf::ByteSink {
public:
    std::error_code Write(const void* data, std::size_t size) override {
        if (failure) return failure;
        bytes.append(static_cast<const char*>(data), size);
        return {};
    }
    std::error_code Commit() override {
        ++commits;
        return {};
    }

    std::string bytes;
    int commits = 0;
    std::error_code failure;  // what every write fails with, when set
};

struct Segment {
    std::uint64_t address;
    std::string bytes;
};

// Makes a writer for data from `start` to `end`.
using MakeWriter =
    std::function<std::unique_ptr<vbf::BlockWriter>(vbf::ByteSink&, std::uint64_t start, std::uint64_t end)>;

MakeWriter Binary(unsigned char fill) {
    return [=](vbf::ByteSink& sink, std::uint64_t start, std::uint64_t end) {
        return std::make_unique<vbf::BinaryWriter>(sink, start, end, fill);
    };
}

MakeWriter IntelHex(unsigned lineBytes = vbf::IntelHexWriter::kDefaultLineBytes) {
    return [=](vbf::ByteSink& sink, std::uint64_t, std::uint64_t) {
        return std::make_unique<vbf::IntelHexWriter>(sink, lineBytes);
    };
}

MakeWriter SRecord(std::string header, unsigned lineBytes = vbf::SRecordWriter::kDefaultLineBytes) {
    return [=](vbf::ByteSink& sink, std::uint64_t, std::uint64_t end) {
        return std::make_unique<vbf::SRecordWriter>(sink, header, end, lineBytes);
    };
}

// Writes `data` through the writer that `make` gives, as a caller would from a memory map.
std::string WriteAll(const MakeWriter& make, const std::vector<Segment>& data, MemorySink& sink) {
    // Writers are told the span from the first segment's address to the last one's end, so
    // segments must come in address order; with no data, start and end are both 0. The binary
    // writer fills this span, and the S-record writer receives the end.
    const std::uint64_t start = data.empty() ? 0 : data.front().address;
    const std::uint64_t end = data.empty() ? 0 : data.back().address + data.back().bytes.size();
    const std::unique_ptr<vbf::BlockWriter> writer = make(sink, start, end);
    for (const Segment& segment : data) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(segment.bytes.data());
        writer->Write({segment.address, bytes, segment.bytes.size(), bytes + segment.bytes.size()});
    }
    // A default error code converts to false, so this asserts the commit succeeded; the sink must
    // then have been committed exactly once.
    EXPECT_FALSE(writer->Commit());
    EXPECT_EQ(sink.commits, 1);
    return sink.bytes;
}

// Byte i is i*7 + i/256, truncated to a byte, giving 00 07 0E 15 and so on, as the Intel HEX case
// shows. The i/256 term keeps each 256-byte stretch from repeating the one before.
std::string Pattern(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 8));
    return bytes;
}

struct OutputCase {
    const char* name;
    MakeWriter make;
    std::vector<Segment> data;
    std::string expected;
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class Output : public testing::TestWithParam<OutputCase> {};

TEST_P(Output, IsExactly) {
    MemorySink sink;
    EXPECT_EQ(WriteAll(GetParam().make, GetParam().data, sink), GetParam().expected);
}

const std::string kBigBlock = Pattern(0x10000);

// In the first binary case, data at 0x100-0x101 and 0x105 leaves 0x102-0x104 as three fill bytes.
// Six bytes at 0x1FFFD are split into three before 0x20000 and three after a new extended linear
// address record. Each S-record case ends with an S5 count of data records and a terminator
// matching the data record type (S9, S8 or S7). In the S2 case the end is 0x1000000 but the last
// byte is at 0xFFFFFF, and S2 is what is expected.
const OutputCase kOutputCases[] = {
    {"BinaryFillsGapsFromLowestToHighest", Binary(0xFF), {{0x100, "\x01\x02"}, {0x105, "\x03"}},
     "\x01\x02\xFF\xFF\xFF\x03"},
    // Gaps and data larger than the writer's buffer.
    {"BinaryLargeGapsAndData", Binary(0xEE), {{0x10, "\x01"}, {0x20000, kBigBlock}, {0x40000, "\x02"}},
     "\x01" + std::string(0x20000 - 0x11, '\xEE') + kBigBlock + std::string(0x10000, '\xEE') + "\x02"},
    {"BinaryOfNothing", Binary(0xFF), {}, ""},

    {"IntelHexFullAndPartLines", IntelHex(), {{0x100, Pattern(20)}},
     ":020000040000FA\n"
     ":1001000000070E151C232A31383F464D545B6269A7\n"
     ":0401100070777E8501\n"
     ":00000001FF\n"},
    {"IntelHexRecordsStopAt64KiB", IntelHex(), {{0x1FFFD, "\xA1\xA2\xA3\xA4\xA5\xA6"}},
     ":020000040001F9\n"
     ":03FFFD00A1A2A31B\n"
     ":020000040002F8\n"
     ":03000000A4A5A60E\n"
     ":00000001FF\n"},
    // Data that goes on where other data ended continues its record; after a gap a new one
    // starts.
    {"IntelHexJoinsDataThatMeets", IntelHex(4), {{0x10, "\x01\x02\x03"}, {0x13, "\x04\x05\x06"}, {0x20, "\x07"}},
     ":020000040000FA\n"
     ":0400100001020304E2\n"
     ":020014000506DF\n"
     ":0100200007D8\n"
     ":00000001FF\n"},
    {"IntelHexTopOfTheAddressSpace", IntelHex(1), {{0xFFFFFFFE, "\xB1\xB2"}},
     ":02000004FFFFFC\n"
     ":01FFFE00B151\n"
     ":01FFFF00B24F\n"
     ":00000001FF\n"},
    {"IntelHexOfNothing", IntelHex(), {}, ":00000001FF\n"},

    {"SRecordS1UpTo0xFFFF", SRecord("ecu"), {{0x10, "\x01"}, {0xFFFE, "\x02\x03"}},
     "S0060000656375BC\n"
     "S104001001EA\n"
     "S105FFFE0203F8\n"
     "S5030002FA\n"
     "S9030000FC\n"},
    // The highest address picks the type of every data record.
    {"SRecordS2UpTo0xFFFFFF", SRecord("ecu"), {{0x10, "\x01"}, {0xFFFFFF, "\x02"}},
     "S0060000656375BC\n"
     "S20500001001E9\n"
     "S205FFFFFF02FB\n"
     "S5030002FA\n"
     "S804000000FB\n"},
    {"SRecordS3Beyond", SRecord("ecu"), {{0x10, "\x01"}, {0x1000000, "\x02"}, {0xFFFFFFFF, "\x03"}},
     "S0060000656375BC\n"
     "S3060000001001E8\n"
     "S3060100000002F6\n"
     "S306FFFFFFFF03FA\n"
     "S5030003F9\n"
     "S70500000000FA\n"},
    {"SRecordLineBytes", SRecord("", 2), {{0x100, "\x01\x02\x03"}, {0x103, "\x04\x05"}},
     "S0030000FC\n"
     "S10501000102F6\n"
     "S10501020304F0\n"
     "S104010405F1\n"
     "S5030003F9\n"
     "S9030000FC\n"},
    {"SRecordOfNothing", SRecord("x"), {}, "S00400007883\nS5030000FC\nS9030000FC\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, Output, testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CountCase {
    std::size_t records;
    std::string countRecord;
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.records << " records"; }

class SRecordCount : public testing::TestWithParam<CountCase> {};

TEST_P(SRecordCount, TakesS6PastS5) {
    MemorySink sink;
    // Writes one byte per record at address 0, so there are as many data records as `records`. The
    // last byte is at 0xFFFF at most, which keeps the terminator S9.
    const std::string text = WriteAll(SRecord("ecu", 1), {{0, Pattern(GetParam().records)}}, sink);
    // The count stands before the terminator.
    const std::size_t terminator = text.rfind("S9030000FC\n");
    ASSERT_NE(terminator, std::string::npos);
    // Hex digits never contain S, so the last S before the terminator starts the count record.
    const std::size_t count = text.rfind('S', terminator - 1);
    EXPECT_EQ(text.substr(count, terminator - count), GetParam().countRecord + "\n");
}

// 0xFFFF is the largest count that S5's two bytes hold; 0x10000 needs S6 with three.
INSTANTIATE_TEST_SUITE_P(Table, SRecordCount,
                         testing::Values(CountCase{0xFFFF, "S503FFFFFE"}, CountCase{0x10000, "S604010000FA"}));

TEST(SRecordWriter, CutsALongHeader) {
    MemorySink sink;
    const std::string text = WriteAll(SRecord(std::string(300, 'n')), {}, sink);
    std::string digits;
    // The 300-character header is cut to 252 bytes, each n written as 6E.
    for (int i = 0; i < 252; ++i) digits += "6E";
    // Count FF: two address bytes, 252 of the text, the checksum.
    EXPECT_EQ(text.substr(0, text.find('\n')), "S0FF0000" + digits + "B8");
}

// Exactly 1 GiB passes and one byte more is refused; a small span that crosses 0xFFFFFFFF is
// accepted.
TEST(BinaryWriter, RefusesASpanOverOneGiB) {
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    EXPECT_EQ(vbf::BinaryWriter::Check(0x1000, 0x1000 + kGiB), vbf::Status::Ok);
    EXPECT_EQ(vbf::BinaryWriter::Check(0x1000, 0x1000 + kGiB + 1), vbf::Status::SpanTooLarge);
    EXPECT_EQ(vbf::BinaryWriter::Check(0, 0x100000000), vbf::Status::SpanTooLarge);
    // Past 0xFFFFFFFF is no reason to refuse: the file has no addresses.
    EXPECT_EQ(vbf::BinaryWriter::Check(0xFFFFFFF0, 0x100000010), vbf::Status::Ok);
}

// The image ends where the caller says, an empty block's end past the data included: the
// fill runs to there.
TEST(BinaryWriter, FillsUpToItsEndPastTheLastData) {
    MemorySink sink;
    // Start 0x10, end 0x20 and two bytes at 0x12 give two fill bytes before the data and twelve
    // after, 16 in all.
    const std::unique_ptr<vbf::BlockWriter> writer = Binary(0x5A)(sink, 0x10, 0x20);
    const unsigned char data[] = {1, 2};
    writer->Write({0x12, data, sizeof data, data + sizeof data});
    EXPECT_FALSE(writer->Commit());
    EXPECT_EQ(sink.bytes, "\x5A\x5A\x01\x02" + std::string(12, '\x5A'));
}

// 0x100000000 passes and one more is refused, so data whose last byte is at 0xFFFFFFFF is still
// accepted by both text formats.
TEST(TextFormats, RefuseDataPast0xFFFFFFFF) {
    for (const auto check : {&vbf::IntelHexWriter::Check, &vbf::SRecordWriter::Check}) {
        EXPECT_EQ(check(0x100000000), vbf::Status::Ok);
        EXPECT_EQ(check(0x100000001), vbf::Status::AddressTooHigh);
    }
}

// Each writer gets 0x20000 bytes, more than its buffer holds, so it must write to the failing sink
// before Commit. The error has to come back from Commit, and the sink must never be committed.
TEST(Writers, AFailedWriteComesBackFromCommitAndNothingIsCommitted) {
    for (const MakeWriter& make : {Binary(0xFF), IntelHex(), SRecord("ecu")}) {
        MemorySink sink;
        sink.failure = std::make_error_code(std::errc::no_space_on_device);
        const std::unique_ptr<vbf::BlockWriter> writer = make(sink, 0x10, 0x20010);
        const std::string data = Pattern(0x20000);  // past the writers' buffers
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        writer->Write({0x10, bytes, data.size(), bytes + data.size()});
        EXPECT_EQ(writer->Commit(), std::errc::no_space_on_device);
        EXPECT_EQ(sink.commits, 0);
    }
}

}  // namespace
