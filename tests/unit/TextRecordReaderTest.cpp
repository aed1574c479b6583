// Intel HEX and S-record text read back into data at its addresses, and the line of the first
// thing wrong with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "vbf/readers/TextRecordReader.h"
#include "vbf/writers/IntelHexWriter.h"
#include "vbf/writers/SRecordWriter.h"

namespace vbf {

// Google Test finds this overload by argument-dependent lookup, as it sits in RecordProblem's
// namespace, so a failed EXPECT_EQ on a problem prints its name rather than a number.
void PrintTo(RecordProblem problem, std::ostream* out) {
    // Indexed by the enumerator's value, so the names must stay in RecordProblem's declaration
    // order, one for each enumerator.
    static const char* const kNames[] = {"None",          "NotARecord",      "LengthMismatch", "Checksum",
                                         "UnknownType",   "BadAddressRecord", "PastTheTop",     "NoEndRecord",
                                         "CountMismatch", "TextAfterTheEnd"};
    *out << kNames[static_cast<int>(problem)];
}

}  // namespace vbf

namespace {

using vbf::RecordFormat;
using vbf::RecordProblem;

// The data read, as address and bytes, which compare and print.
using Data = std::vector<std::pair<std::uint32_t, std::vector<unsigned char>>>;

// Copies each record's address and bytes into plain pairs, which EXPECT_EQ can compare and print
// as a whole.
Data DataOf(const vbf::RecordsRead& read) {
    Data data;
    for (const vbf::RecordData& record : read.data) data.emplace_back(record.address, record.bytes);
    return data;
}

// Spaces, tabs, CR, LF and a UTF-8 byte order mark are skipped, and a lower-case 's' still means
// S-records; a vertical tab is not skipped, and text that is empty or all blank has no format.
TEST(TextRecordReaderTest, FormatIsTheFirstCharacterAfterBlanks) {
    struct Case { std::string text; std::optional<RecordFormat> format; };
    for (const Case& c : {Case{":00000001FF", RecordFormat::IntelHex},
                          Case{" \t\r\n\r\n:00000001FF", RecordFormat::IntelHex},
                          Case{"S00600004844521B", RecordFormat::SRecord},
                          Case{"\n s9030000FC", RecordFormat::SRecord},
                          Case{"\xEF\xBB\xBF:00000001FF", RecordFormat::IntelHex},
                          Case{"\xEF\xBB\xBF\r\nS9030000FC", RecordFormat::SRecord},
                          Case{"", std::nullopt},
                          Case{" \r\n\t", std::nullopt},
                          Case{"\v:00000001FF", std::nullopt},
                          Case{"x:00000001FF", std::nullopt}}) {
        // The text is printed with a failure to tell the cases apart.
        EXPECT_EQ(vbf::RecordFormatOf(c.text), c.format) << c.text;
    }
}

// Both kinds of extended address, a record that runs on past a 64 KiB boundary and the next
// one that continues it, data that goes back down, CRLF and LF lines, a blank line, trailing
// blanks, lower-case digits, and blank lines after the end record.
TEST(TextRecordReaderTest, ReadsIntelHex) {
    const std::string text = ":020000040001F9\r\n"    // base 0x10000
                             ":04FFFE0001020304F5\r\n"  // 0x1FFFE to 0x20002
                             "  \t\r\n"
                             ":020000040002F8\n"        // base 0x20000
                             ":020002000506F1  \n"      // 0x20002: continues the record before
                             ":020000021000EC\n"        // base 0x1000 * 16
                             ":01001000ab44\n"
                             ":0400000500001000E7\n"    // start address, no data
                             ":00000001FF\n"
                             "\n \n";
    const vbf::RecordsRead read = vbf::ReadIntelHex(text);
    EXPECT_EQ(read.problem, RecordProblem::None);
    // The first data record runs from 0x10000 + 0xFFFE = 0x1FFFE for four bytes up to 0x20002,
    // where the next one starts (0x20000 + 0x0002), so both join into one run of six bytes; the
    // segment record gives 0x1000 * 16 + 0x0010 = 0x10010, a fresh entry because the address went
    // down.
    EXPECT_EQ(DataOf(read), (Data{{0x1FFFE, {1, 2, 3, 4, 5, 6}}, {0x10010, {0xAB}}}));
}

// S1, S2 and S3 records, one that continues the one before, one with no data that the count
// still counts, data that ends right at the top, and a blank line after the terminator.
TEST(TextRecordReaderTest, ReadsSRecords) {
    const std::string text = "S00600004844521B\r\n"
                             "S10510000102E7\r\n"
                             "s10510020304e1\r\n"
                             "\r\n"
                             "S1032000DC \n"
                             "S206123456050652\n"
                             "S307FFFFFFFE0708EE\n"
                             "S5030005F7\n"
                             "S9030000FC\n"
                             "\t\n";
    const vbf::RecordsRead read = vbf::ReadSRecords(text);
    EXPECT_EQ(read.problem, RecordProblem::None);
    // The records at 0x1000 and 0x1002 join into four bytes; the S1 with a count of 3 holds only
    // an address, so nothing is read at 0x2000; the S5 counts five data records, that one among
    // them; 0xFFFFFFFE plus two bytes ends exactly at 2^32.
    EXPECT_EQ(DataOf(read), (Data{{0x1000, {1, 2, 3, 4}}, {0x123456, {5, 6}}, {0xFFFFFFFE, {7, 8}}}));
}

// The line reported is 1-based and is 0 when nothing is wrong.
TEST(TextRecordReaderTest, ReportsTheFirstProblemAndItsLine) {
    struct Case {
        const char* name;
        RecordFormat format;
        std::string text;
        RecordProblem problem;
        std::size_t line;
    };
    const Case cases[] = {
        {"HexLeadingBlank", RecordFormat::IntelHex, " :00000001FF\n", RecordProblem::NotARecord, 1},
        {"HexOtherStart", RecordFormat::IntelHex, ":020000040001F9\nS9030000FC\n", RecordProblem::NotARecord, 2},
        {"HexOddDigits", RecordFormat::IntelHex, ":0000001FF\n", RecordProblem::NotARecord, 1},
        {"HexNotADigit", RecordFormat::IntelHex, ":00000001FG\n", RecordProblem::NotARecord, 1},
        {"HexBlankInside", RecordFormat::IntelHex, ":00000001 FF\n", RecordProblem::NotARecord, 1},
        {"HexColonAlone", RecordFormat::IntelHex, ":\n", RecordProblem::LengthMismatch, 1},
        {"HexShortOfItsLength", RecordFormat::IntelHex, ":01000000FF\n", RecordProblem::LengthMismatch, 1},
        {"HexLongerThanAnyRecord", RecordFormat::IntelHex, ":" + std::string(600, '0') + "\n",
         RecordProblem::LengthMismatch, 1},
        {"HexChecksum", RecordFormat::IntelHex, ":00000001FE\n", RecordProblem::Checksum, 1},
        {"HexLineCountsCrLfAndBlanks", RecordFormat::IntelHex, "\r\n \r\n:00000001FE\r\n", RecordProblem::Checksum, 3},
        {"HexType06", RecordFormat::IntelHex, ":00000006FA\n", RecordProblem::UnknownType, 1},
        {"HexLinearAddressOfOneByte", RecordFormat::IntelHex, ":0100000400FB\n", RecordProblem::BadAddressRecord, 1},
        {"HexStartAddressOfTwoBytes", RecordFormat::IntelHex, ":020000050000F9\n",
         RecordProblem::BadAddressRecord, 1},
        {"HexEndWithData", RecordFormat::IntelHex, ":0100000100FE\n", RecordProblem::BadAddressRecord, 1},
        {"HexPastTheTop", RecordFormat::IntelHex, ":02000004FFFFFC\n:02FFFF000102FD\n:00000001FF\n",
         RecordProblem::PastTheTop, 2},
        {"HexUpToTheTop", RecordFormat::IntelHex, ":02000004FFFFFC\n:01FFFF000100\n:00000001FF\n",
         RecordProblem::None, 0},
        {"HexEmpty", RecordFormat::IntelHex, "", RecordProblem::NoEndRecord, 1},
        {"HexNoEnd", RecordFormat::IntelHex, ":020000040001F9\n\n", RecordProblem::NoEndRecord, 3},
        {"HexNoEndNorLineFeed", RecordFormat::IntelHex, ":020000040001F9", RecordProblem::NoEndRecord, 2},

        {"SOtherStart", RecordFormat::SRecord, ":00000001FF\n", RecordProblem::NotARecord, 1},
        {"SAlone", RecordFormat::SRecord, "S\n", RecordProblem::NotARecord, 1},
        {"SOddDigits", RecordFormat::SRecord, "S903000FC\n", RecordProblem::NotARecord, 1},
        {"SNotADigit", RecordFormat::SRecord, "S903000GFC\n", RecordProblem::NotARecord, 1},
        {"STypeAlone", RecordFormat::SRecord, "S9\n", RecordProblem::LengthMismatch, 1},
        {"SShortOfItsCount", RecordFormat::SRecord, "S105100001EA\n", RecordProblem::LengthMismatch, 1},
        {"SLongerThanAnyRecord", RecordFormat::SRecord, "S1" + std::string(600, '0') + "\n",
         RecordProblem::LengthMismatch, 1},
        {"SShortOfItsAddress", RecordFormat::SRecord, "S3030000FC\n", RecordProblem::LengthMismatch, 1},
        {"SChecksum", RecordFormat::SRecord, "S9030000FD\n", RecordProblem::Checksum, 1},
        {"SType4", RecordFormat::SRecord, "S4030000FC\n", RecordProblem::UnknownType, 1},
        {"STypeNotADigit", RecordFormat::SRecord, "SA030000FC\n", RecordProblem::UnknownType, 1},
        {"SEndWithData", RecordFormat::SRecord, "S904000000FB\n", RecordProblem::BadAddressRecord, 1},
        {"SCountWithData", RecordFormat::SRecord, "S504000100FA\nS9030000FC\n", RecordProblem::BadAddressRecord, 1},
        {"SPastTheTop", RecordFormat::SRecord, "S307FFFFFFFF0102F9\nS9030000FC\n", RecordProblem::PastTheTop, 1},
        {"SCountOfOneTooMany", RecordFormat::SRecord, "S10510000102E7\nS5030002FA\nS9030000FC\n",
         RecordProblem::CountMismatch, 2},
        {"SRightCountAndS8", RecordFormat::SRecord, "S10510000102E7\nS604000001FA\nS804000000FB\n",
         RecordProblem::None, 0},
        {"SS7", RecordFormat::SRecord, "S70500000000FA\n", RecordProblem::None, 0},
        {"SEndingWithItsCount", RecordFormat::SRecord, "S10510000102E7\r\nS5030001FB\r\n", RecordProblem::None, 0},
        {"SNoEnd", RecordFormat::SRecord, "S10510000102E7\r\n", RecordProblem::NoEndRecord, 2},
        {"SCountThenDataCut", RecordFormat::SRecord, "S5030000FC\nS10510000102E7\n", RecordProblem::NoEndRecord, 3},

        // Two files joined into one, or anything else after the end record but blank lines and a
        // last Ctrl-Z, would be lost.
        {"HexJoined", RecordFormat::IntelHex, ":0100000011EE\n:00000001FF\n:0100010022DC\n:00000001FF\n",
         RecordProblem::TextAfterTheEnd, 3},
        {"HexTextAfterBlankLines", RecordFormat::IntelHex, ":00000001FF\r\n\r\n \r\nnot read\r\n",
         RecordProblem::TextAfterTheEnd, 4},
        {"HexCtrlZNotLast", RecordFormat::IntelHex, ":00000001FF\n\x1A\n:00000001FF\n", RecordProblem::TextAfterTheEnd,
         2},
        {"HexCtrlZLast", RecordFormat::IntelHex, ":00000001FF\r\n\r\n\x1A", RecordProblem::None, 0},
        {"HexCtrlZOnTheEndRecord", RecordFormat::IntelHex, ":00000001FF\x1A\r\n", RecordProblem::None, 0},
        {"SJoined", RecordFormat::SRecord, "S10510000102E7\nS9030000FC\nS1042000AA31\nS9030000FC\n",
         RecordProblem::TextAfterTheEnd, 3},
        // srec_cat's files end at their count record.
        {"SJoinedAfterTheCount", RecordFormat::SRecord,
         "S00600004844521B\nS10510000102E7\nS5030001FB\nS00600004844521B\nS1042000AA31\nS5030002FA\n",
         RecordProblem::TextAfterTheEnd, 4},
        {"SJoinedAfterS8", RecordFormat::SRecord, "S804000000FB\n\nS9030000FC\n", RecordProblem::TextAfterTheEnd, 3},
        {"SCtrlZLast", RecordFormat::SRecord, "S9030000FC\n\x1A\n", RecordProblem::None, 0},
    };
    // Each case chooses its reader by format, never by RecordFormatOf, so a text that starts the
    // other way is judged by the reader named.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vbf::RecordsRead read =
            c.format == RecordFormat::IntelHex ? vbf::ReadIntelHex(c.text) : vbf::ReadSRecords(c.text);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.line, c.line);
    }
}

// How the offset of a HEX data record that runs past 0xFFFF goes on: within the segment of an
// 02 record it wraps round to the segment's start, as 8086 addresses do; after an 04 record,
// or before any, it runs on linearly.
TEST(TextRecordReaderTest, HexOffsetsWrapWithinASegmentOnly) {
    // Each case lists the entries the reader must return, split wherever a segment wraps.
    struct Case {
        const char* name;
        std::string text;
        Data data;
    };
    // Traced: segment 0x1000 gives base 0x10000, offset 0xFFFE gives 0x1FFFE, and after two bytes
    // the offset wraps to 0, giving 0x10000; segment 0xFFFF gives base 0xFFFF0, so offset 0xFFFF
    // is 0x10FFEF, past 1 MiB, and the next byte wraps back to 0xFFFF0; whichever base record
    // comes last decides, so an 04 after an 02 runs linearly to 0x2FFFE and on.
    const Case cases[] = {
        {"Segment", ":020000021000EC\n:04FFFE0001020304F5\n:00000001FF\n", {{0x1FFFE, {1, 2}}, {0x10000, {3, 4}}}},
        {"LastSegmentPastOneMiB", ":02000002FFFFFE\n:02FFFF000102FD\n:00000001FF\n", {{0x10FFEF, {1}}, {0xFFFF0, {2}}}},
        {"LinearAfterASegment", ":020000021000EC\n:020000040002F8\n:04FFFE0005060708E5\n:00000001FF\n",
         {{0x2FFFE, {5, 6, 7, 8}}}},
        {"SegmentAfterLinear", ":020000040002F8\n:020000021000EC\n:04FFFE0001020304F5\n:00000001FF\n",
         {{0x1FFFE, {1, 2}}, {0x10000, {3, 4}}}},
        {"NoBase", ":04FFFE0001020304F5\n:00000001FF\n", {{0xFFFE, {1, 2, 3, 4}}}},
    };
    // All these texts are well formed; only the addresses are under test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vbf::RecordsRead read = vbf::ReadIntelHex(c.text);
        EXPECT_EQ(read.problem, RecordProblem::None);
        EXPECT_EQ(DataOf(read), c.data);
    }
}

// Each format reads alike with each line end and with a UTF-8 byte order mark, and counts its
// lines alike for the problems it reports.
TEST(TextRecordReaderTest, ReadsEveryLineEndAndAByteOrderMark) {
    struct Format {
        RecordFormat format;
        std::vector<std::string> lines;
        Data data;
    };
    // Each list holds a blank line, and its second and third data records continue the first, so
    // each format yields a single entry.
    const Format formats[] = {
        {RecordFormat::IntelHex, {":020000040001F9", ":0100000011EE", "", ":0100010022DC", ":00000001FF"},
         {{0x10000, {0x11, 0x22}}}},
        {RecordFormat::SRecord, {"S10510000102E7", "", "S104100203E6", "S9030000FC"}, {{0x1000, {1, 2, 3}}}},
    };
    for (const Format& format : formats) {
        // Twelve texts in all: two formats, three line ends and two starts; a lone CR must end a
        // line as LF and CRLF do.
        for (const char* const lineEnd : {"\n", "\r\n", "\r"}) {
            for (const char* const start : {"", "\xEF\xBB\xBF"}) {
                SCOPED_TRACE(testing::Message() << (format.format == RecordFormat::IntelHex ? "HEX" : "S-records")
                                                << ", lines ending in " << testing::PrintToString(std::string(lineEnd))
                                                << ", starting with " << testing::PrintToString(std::string(start)));
                // Builds the text from the lines, checks that its format is recognised through the
                // byte order mark, and reads it with that format's reader.
                const auto read = [&](const std::vector<std::string>& lines) {
                    std::string text = start;
                    for (const std::string& line : lines) text += line + lineEnd;
                    EXPECT_EQ(vbf::RecordFormatOf(text), format.format);
                    return format.format == RecordFormat::IntelHex ? vbf::ReadIntelHex(text) : vbf::ReadSRecords(text);
                };
                const vbf::RecordsRead whole = read(format.lines);
                EXPECT_EQ(whole.problem, RecordProblem::None);
                EXPECT_EQ(DataOf(whole), format.data);

                std::vector<std::string> brokenLines = format.lines;
                // The last two digits of the last line, its checksum, become "00", which differs
                // from the right checksum in both lists.
                brokenLines.back().replace(brokenLines.back().size() - 2, 2, "00");
                const vbf::RecordsRead broken = read(brokenLines);
                EXPECT_EQ(broken.problem, RecordProblem::Checksum);
                // The broken line is the last one, so its number equals the count of lines: the
                // byte order mark adds none, the blank line counts as one, and so does each CRLF.
                EXPECT_EQ(broken.line, format.lines.size());
            }
        }
    }
}

// A file cut short still gives what it held, for the caller to show or refuse.
TEST(TextRecordReaderTest, KeepsTheDataBeforeAProblem) {
    // The third record is cut off partway, yet the one before stays: base 0x10000 plus offset
    // 0x0002 gives 0x10002.
    EXPECT_EQ(DataOf(vbf::ReadIntelHex(":020000040001F9\n:020002000506F1\n:020004")),
              (Data{{0x10002, {5, 6}}}));
    // With no terminator the two records still join into one run from 0x1000.
    EXPECT_EQ(DataOf(vbf::ReadSRecords("S10510000102E7\nS10510020304E1\n")), (Data{{0x1000, {1, 2, 3, 4}}}));
}

// Collects everything written into one string in memory; neither a write nor the commit can fail.
class MemorySink : public vbf::ByteSink {
public:
    std::error_code Write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
        return {};
    }
    std::error_code Commit() override { return {}; }

    std::string text;
};

// What the writers make of data with gaps, across 64 KiB boundaries and up to the top reads
// back to that data, in the blocks it was written in.
TEST(TextRecordReaderTest, ReadsBackWhatTheWritersWrite) {
    // Byte i is i * 7 + seed, cut to 8 bits (i = 40, seed 1: 281 becomes 25), so each block's
    // bytes differ from its neighbours'.
    const auto pattern = [](std::size_t length, unsigned seed) {
        std::vector<unsigned char> bytes(length);
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + seed);
        return bytes;
    };
    // 0xFFF0 + 40 crosses the 64 KiB boundary at 0x10000, 0x12345678 needs a wider address than 16
    // bits, and 0xFFFFFFF0 + 16 ends at 2^32.
    const Data high = {{0xFFF0, pattern(40, 1)}, {0x12345678, pattern(300, 2)}, {0xFFFFFFF0, pattern(16, 3)}};
    // Both blocks stay below 0x10000, with a gap between them, so they read back as two entries.
    const Data low = {{0x0100, pattern(50, 4)}, {0x8000, pattern(10, 5)}};
    const auto write = [](vbf::BlockWriter& writer, const Data& data) {
        for (const auto& [address, bytes] : data) {
            // Each entry goes to the writer as one block, so the reader must give back the same
            // split.
            writer.Write({address, bytes.data(), bytes.size(), bytes.data() + bytes.size()});
        }
        EXPECT_FALSE(writer.Commit());
    };
    // Each data set goes through both writers, and each writer's text through its own reader.
    for (const Data& data : {high, low}) {
        // One past the last byte, in 64 bits: for the high set 0xFFFFFFF0 + 16 is 0x100000000,
        // which a 32-bit value cannot hold.
        const std::uint64_t end = data.back().first + std::uint64_t{data.back().second.size()};
        MemorySink hex;
        vbf::IntelHexWriter hexWriter(hex, 7);
        write(hexWriter, data);
        const vbf::RecordsRead hexRead = vbf::ReadIntelHex(hex.text);
        EXPECT_EQ(hexRead.problem, RecordProblem::None);
        EXPECT_EQ(DataOf(hexRead), data);

        MemorySink s;
        // The end just computed goes to the S-record writer along with the name and the same 7
        // given to the HEX writer.
        vbf::SRecordWriter sWriter(s, "name", end, 7);
        write(sWriter, data);
        const vbf::RecordsRead sRead = vbf::ReadSRecords(s.text);
        EXPECT_EQ(sRead.problem, RecordProblem::None);
        EXPECT_EQ(DataOf(sRead), data);
    }
}

}  // namespace
