// The format library's readings of a container beyond its layout: header statements, the
// data format, the checksums and what they say of the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "vbf/format/Checksums.h"
#include "vbf/format/DataFormatField.h"
#include "vbf/format/ContainerPacker.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/format/HeaderEdit.h"
#include "vbf/format/HeaderFields.h"
#include "vbf/format/Sha256.h"
#include "vbf/format/Verification.h"
#include "tests/unit/VbfBuilders.h"

namespace {

// Views the string's characters as unsigned bytes without copying. The pointer is valid only while
// the string lives.
const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The checksum one bit at a time, as the polynomial defines it.
uint16_t Crc16BitByBit(const std::string& data) {
    // MSB-first CRC-16 with polynomial 0x1021, start value 0xFFFF and no final XOR. Each byte is
    // XORed into the high byte and then shifted out bit by bit.
    uint16_t crc = 0xFFFF;
    for (const char c : data) {
        crc ^= static_cast<uint16_t>(static_cast<unsigned char>(c) << 8);
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Reflected CRC-32: it shifts right with polynomial 0xEDB88320, starts from all ones and inverts
// the result.
uint32_t Crc32BitByBit(const std::string& data) {
    uint32_t crc = 0xFFFFFFFF;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

TEST(ChecksumsTest, MatchTheirDefinitions) {
    const std::string check = "123456789";
    // The conventional "123456789" check string pins both functions to the published check values
    // before the random comparisons.
    EXPECT_EQ(vbf::Crc16CcittFalse(Bytes(check), check.size()), 0x29B1);
    EXPECT_EQ(vbf::Crc32(Bytes(check), check.size()), 0xCBF43926u);
    // Every length around the table's eight-byte steps, the lengths around the folds (16, 64
    // and 256 bytes, folding from 128, with wide registers from 512), data that starts off alignment, and values carried across
    // pieces.
    std::vector<size_t> lengths;
    for (size_t length = 0; length < 40; ++length) lengths.push_back(length);
    for (size_t length : {127, 128, 129, 143, 144, 191, 192, 193, 255, 256, 257, 511, 512, 513, 767, 768, 831, 1000, 4099}) lengths.push_back(length);
    std::mt19937 random(7);
    for (const size_t length : lengths) {
        // One spare leading byte is allocated so that the data starts at offset 1 of the
        // allocation.
        std::string buffer(length + 1, '\0');
        for (char& c : buffer) c = static_cast<char>(random());
        const std::string data = buffer.substr(1);
        const unsigned char* const offAlignment = Bytes(buffer) + 1;
        EXPECT_EQ(vbf::Crc16CcittFalse(offAlignment, length), Crc16BitByBit(data)) << length;
        EXPECT_EQ(vbf::Crc32(offAlignment, length), Crc32BitByBit(data)) << length;
        // Each split carries the first piece's finished result in as the start value of the second
        // call. The split length - min(length, 130) leaves a last piece of at most 130 bytes, for
        // example 3969 + 130 for 4099. For length 0 every split is 0.
        for (const size_t split : {length / 2, length / 3, length - std::min<size_t>(length, 130)}) {
            const uint16_t first16 = vbf::Crc16CcittFalse(offAlignment, split);
            EXPECT_EQ(vbf::Crc16CcittFalse(offAlignment + split, length - split, first16), Crc16BitByBit(data))
                << length << " split at " << split;
            const uint32_t first32 = vbf::Crc32(offAlignment, split);
            EXPECT_EQ(vbf::Crc32(offAlignment + split, length - split, first32), Crc32BitByBit(data))
                << length << " split at " << split;
        }
    }
}

// The system's SHA-256 (OpenSSL, or CNG on Windows) against the standard's test vectors,
// fed whole and in uneven pieces, and starting anew after each digest.
TEST(Sha256Test, MatchesTheStandardsVectors) {
    const std::string million(1000000, 'a');
    const std::pair<std::string, std::string> vectors[] = {
        {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {million, "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    };
    // One object is reused for every vector and for every piece pass, so Finish must leave it
    // ready to start a new digest.
    vbf::Sha256 hash;
    for (const auto& [text, expected] : vectors) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        hash.Update(bytes, text.size());
        EXPECT_EQ(vbf::DigestHex(hash.Finish()), expected);
        // Pieces grow as 1, 4, 13, 40 and so on. For "abc" that gives a 1-byte update and then
        // min(4, 2) = 2 bytes. The empty vector takes no update at all.
        for (std::size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 3 + 1) {
            hash.Update(bytes + at, std::min(piece, text.size() - at));
        }
        EXPECT_EQ(vbf::DigestHex(hash.Finish()), expected) << "in pieces";
    }
}

struct FieldCase {
    const char* name;
    std::string header;
    std::string field;
    // nullopt means no statement of that name should be found.
    std::optional<std::string> value;
};

// Makes gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

class HeaderFieldCases : public testing::TestWithParam<FieldCase> {};

TEST_P(HeaderFieldCases, ReadsOnlyStatements) {
    const FieldCase& c = GetParam();
    // The cases show which text counts: the first statement named exactly field wins, and comments
    // and quoted text are skipped. Outside quotes, runs of blanks and line breaks become one
    // space, so "{\r\n  { 0x1,\r\n    0x2 }\r\n}" reads as "{ { 0x1, 0x2 } }".
    EXPECT_EQ(vbf::FindHeaderField(c.header, c.field), c.value);
}

// The name generator turns each case name into a test name, so names must stay unique and be valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, HeaderFieldCases,
    testing::Values(
        FieldCase{"OneStatement", "vbf_version = 2.6;\n", "vbf_version", "2.6"},
        FieldCase{"InsideTheHeaderBlock", "header {\n  ecu_address = 0x7A1;\n}", "ecu_address", "0x7A1"},
        FieldCase{"SeveralOnALine", "a = 1; ecu_address=0x7A1 ; b = 2;", "ecu_address", "0x7A1"},
        FieldCase{"LineComment", "// file_checksum = 0x1;\nx = 1;", "file_checksum", std::nullopt},
        FieldCase{"CommentAfterAStatement", "a = 1; // file_checksum = 0x1;\n", "file_checksum", std::nullopt},
        FieldCase{"BlockComment", "/* file_checksum = 0x1; */ file_checksum = 0x2;", "file_checksum", "0x2"},
        FieldCase{"BlockCommentAcrossLines", "/* a\n file_checksum = 0x1;\n */", "file_checksum", std::nullopt},
        FieldCase{"SemicolonInQuotes", "sw_part_number = \"A;B\";", "sw_part_number", "\"A;B\""},
        FieldCase{"CommentMarkInQuotes", "sw = \"//x\"; file_checksum = 0x3;", "file_checksum", "0x3"},
        FieldCase{"LongerNameIsAnother", "sw_part_type_extra = X;", "sw_part_type", std::nullopt},
        FieldCase{"NameInAValue", "a = sw_part_type = X;", "sw_part_type", std::nullopt},
        FieldCase{"FirstStatementWins", "x = 1; x = 2;", "x", "1"},
        FieldCase{"AListOverSeveralLines", "erase = {\r\n  { 0x1,\r\n    0x2 }\r\n};", "erase", "{ { 0x1, 0x2 } }"},
        FieldCase{"BracesInQuotesAreText", "s = { \"a}\", \"{b\" }; x = 1;", "s", "{ \"a}\", \"{b\" }"},
        FieldCase{"AStatementAfterAListOfStrings", "s = { \"a}\", \"{b\" }; x = 1;", "x", "1"},
        FieldCase{"HeaderAndBraceApart", "header\n{\n  x = 1;\n}", "x", "1"},
        FieldCase{"ABraceInAComment", "// {\nheader { /* } */ x = 1; }", "x", "1"},
        FieldCase{"BlanksInQuotesKept", "s = \"a  b\";", "s", "\"a  b\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the header ends as its braces say: right after the "}" that closes the first block
// opened at the top level.
TEST(HeaderScannerTest, EndsWhereTheFirstBlockCloses) {
    // opened tells whether any top-level brace was seen, even if it never closed.
    struct Case { std::string text; std::size_t end; bool opened; };  // end: 0 for none
    const std::string list = "vbf_version = 2.6;\nheader {\n erase = {\n {1,2}\n};\n}";
    const std::string quoted = "header { s = \"}\"; // }\n /* } */ }";
    // In "a = 1; } header { }}" the stray "}" before any opening is ignored, and the first block
    // closes at offset 18, so end is 19. Text after the end is never fed in.
    for (const Case& c : {Case{list + "XYZ}", list.size(), true},
                          Case{quoted + "}", quoted.size(), true},
                          Case{"a = 1; } header { }}", 19, true},
                          Case{"header { x = { 1;\n}", 0, true},
                          Case{"no braces at all;\n}", 0, false}}) {
        vbf::HeaderScanner scanner;
        std::size_t end = 0;
        // Take returns true on the character that closes the block, and the loop stops right
        // there.
        for (std::size_t i = 0; i < c.text.size() && end == 0; ++i) {
            if (scanner.Take(c.text[i])) end = i + 1;
        }
        EXPECT_EQ(end, c.end) << c.text;
        EXPECT_EQ(scanner.Opened(), c.opened) << c.text;
    }
}

// A statement set or removed in place: everything else stays byte for byte.
TEST(HeaderEditTest, SetsAndRemovesStatementsInPlace) {
    // CRLF line ends, tabs and a comment before the old value, all of which must survive the edit.
    const std::string crlf = "vbf_version = 2.6;\r\nheader\r\n{\r\n\tfile_checksum = /* old */ 0x1;\r\n"
                             "\terase = {\r\n\t\t{1, 2}\r\n\t};\r\n}";
    struct Case { std::string header; std::string name; std::optional<std::string> edited; };
    // The cases cover three edits. A value is replaced in place, with the comment before it kept.
    // A multi-line list is replaced whole. An absent name is added before the closing brace, using
    // the header's own indent and line end. The fourth case uses plain "\n" and two spaces, and
    // the header that never closes gives nullopt.
    for (const Case& c : {
             Case{crlf, "file_checksum", "vbf_version = 2.6;\r\nheader\r\n{\r\n\tfile_checksum = /* old */ 0xABCD;\r\n"
                                         "\terase = {\r\n\t\t{1, 2}\r\n\t};\r\n}"},
             Case{crlf, "erase", "vbf_version = 2.6;\r\nheader\r\n{\r\n\tfile_checksum = /* old */ 0x1;\r\n"
                                 "\terase = 0xABCD;\r\n}"},
             Case{crlf, "sw_signature", "vbf_version = 2.6;\r\nheader\r\n{\r\n\tfile_checksum = /* old */ 0x1;\r\n"
                                        "\terase = {\r\n\t\t{1, 2}\r\n\t};\r\n\tsw_signature = 0xABCD;\r\n}"},
             Case{"header { s = \"a;b\"; x = 1; }", "x", "header { s = \"a;b\"; x = 0xABCD; }"},
             Case{"header { s = \"a;b\"; }", "x", "header { s = \"a;b\"; \n  x = 0xABCD;\n}"},
             Case{"header { x = ; }", "x", "header { x = 0xABCD; }"},
             Case{"header { x = 1;", "y", std::nullopt},
         }) {
        EXPECT_EQ(vbf::SetStatement(c.header, c.name, "0xABCD"), c.edited) << c.header << " / " << c.name;
    }
    // A statement alone on its line goes together with its indent and line end.
    EXPECT_EQ(vbf::RemoveStatements(crlf, "file_checksum"),
              "vbf_version = 2.6;\r\nheader\r\n{\r\n\terase = {\r\n\t\t{1, 2}\r\n\t};\r\n}");
    // Every statement named x goes. The inline one leaves the spaces on both sides of it, the list
    // spanning lines goes with its lines, and the comment "// x" stays.
    EXPECT_EQ(vbf::RemoveStatements("header {\n  a = 1; x = 2; // x\n  x = { \"A\",\n \"B\" };\n}", "x"),
              "header {\n  a = 1;  // x\n}");
}

// A table remade as the header wrote the old one: its length in hex, its root hash bare; the
// padding after the old table stays after the new one, and an absent file_checksum is added.
TEST(PackContainerTest, RemakesTheTableAsTheHeaderWroteIt) {
    // The old table length is 0x4 and the root hash is written bare, without 0x.
    const std::string header = "vbf;\nheader {\n\tverification_block_start = 0x9000;\n"
                               "\tverification_block_length = 0x4;\n\tverification_block_root_hash = 00;\n}";
    const std::vector<unsigned char> data = {1, 2, 3};
    // The block at 0x9000 holds the 4-byte old table plus two 0xEE padding bytes.
    std::vector<vbf::BlockToPack> blocks = {{0x1000, data}, {0x9000, {0, 0, 0, 0, 0xEE, 0xEE}}};
    const vbf::PackedContainer packed = vbf::PackContainer(header, blocks, vbf::SignaturePolicy{});
    ASSERT_EQ(packed.problem, vbf::PackProblem::None);
    vbf::Sha256 hash;
    hash.Update(data.data(), data.size());
    std::vector<vbf::BlockDigest> listed = {{0, 0x1000, 3, hash.Finish()}};
    std::vector<unsigned char> table = vbf::BuildTable(listed);
    // The root hash is SHA-256 over SignedMessage of the rebuilt table at its start address.
    const std::vector<unsigned char> message = vbf::SignedMessage(0x9000, table.data(), table.size());
    vbf::Sha256 root;
    root.Update(message.data(), message.size());
    const std::string rootHex = vbf::DigestHex(root.Finish());
    const std::vector<unsigned char>& stored = packed.blocks[1];
    std::uint32_t checksum = 0;
    // file_checksum is CRC-32 over the packed blocks in order, each call continuing from the one
    // before.
    for (const auto& block : packed.blocks) checksum = vbf::Crc32(block.data(), block.size(), checksum);
    char checksumText[16];
    std::snprintf(checksumText, sizeof checksumText, "0x%08X", checksum);
    // 0x2C, which is 44, is the rebuilt table's length.
    EXPECT_EQ(packed.header, "vbf;\nheader {\n\tverification_block_start = 0x9000;\n\tverification_block_length = 0x2C;\n"
                             "\tverification_block_root_hash = " + rootHex + ";\n\tfile_checksum = " + checksumText + ";\n}");
    table.insert(table.end(), {0xEE, 0xEE});
    // The first 8 and the last 2 stored bytes lie outside the compared table and its padding.
    EXPECT_EQ(std::vector<unsigned char>(stored.begin() + 8, stored.end() - 2), table);
}

// A header that the statements written make longer than a reader takes is refused, not written
// into a file that nothing reads; one of just the length a reader takes is written.
TEST(PackContainerTest, RefusesAHeaderThatGrowsPastWhatAReaderTakes) {
    const std::string added = "  file_checksum = 0x00000000;\n";
    const std::string frame = "vbf;\nheader {\n  a = \"\";\n}";
    for (const std::size_t length : {vbf::kLongestHeader, vbf::kLongestHeader + 1}) {
        // The filler is sized so that, once the packer appends the added statement, the header is
        // exactly length bytes long.
        const std::string header = "vbf;\nheader {\n  a = \"" + std::string(length - frame.size() - added.size(), 'x') +
                                   "\";\n}";
        const vbf::PackedContainer packed = vbf::PackContainer(header, {{0x1000, {1, 2, 3}}}, vbf::SignaturePolicy{});
        // The grown header is returned even when refused; refusal is shown by an empty blocks
        // list.
        EXPECT_EQ(packed.header.size(), length);
        const bool fits = length <= vbf::kLongestHeader;
        EXPECT_EQ(packed.problem, fits ? vbf::PackProblem::None : vbf::PackProblem::HeaderTooLong) << length;
        EXPECT_EQ(packed.blocks.empty(), !fits);
    }
}

TEST(HeaderStatementsTest, EveryStatementOfANameInOrderAndNoOther) {
    struct Case { std::string header; std::vector<std::string> values; };
    // Only statements named exactly x count, at any nesting depth. Commented ones, "x =" inside
    // another value, and x_y are excluded, and a quoted ";" stays in its value.
    for (const Case& c : {Case{"a = 1;", {}},
                          Case{"x = 1;", {"1"}},
                          Case{"x = 1; y = 7; x = 2;\n// x = 3;\n/* x = 4; */ a = x = 5; x_y = 6; x = \"7;\";",
                               {"1", "2", "\"7;\""}},
                          Case{"header { x = 1; { x = 2; } }", {"1", "2"}}}) {
        const vbf::HeaderStatements statements(vbf::ReadStatements(c.header));
        EXPECT_EQ(statements.ValuesOf("x"), c.values) << c.header;
        EXPECT_EQ(statements.First("x"), c.values.empty() ? std::nullopt : std::optional(c.values.front())) << c.header;
    }
}

TEST(ReadHeaderNumberTest, HexAfter0xAndDecimalOtherwise) {
    struct Case { std::string written; std::optional<uint32_t> value; };
    // "010" is decimal 10, and 4294967296 overflows 32 bits. Quotes around a number are accepted
    // only when they hold nothing but the number.
    for (const Case& c : {Case{"0x1F", 31u}, Case{"0X1f", 31u}, Case{"31", 31u}, Case{"010", 10u},
                          Case{"4294967295", 0xFFFFFFFFu}, Case{"0xFFFFFFFF", 0xFFFFFFFFu},
                          Case{"4294967296", std::nullopt}, Case{"0x", std::nullopt}, Case{"-1", std::nullopt},
                          Case{"12a", std::nullopt}, Case{"\"16\"", 16u}, Case{"\"0x2C55EE06\"", 0x2C55EE06u},
                          Case{"\"0x1F", std::nullopt}, Case{"\"\"", std::nullopt}, Case{"\" 16\"", std::nullopt},
                          Case{"", std::nullopt}}) {
        EXPECT_EQ(vbf::ReadHeaderNumber(c.written), c.value) << c.written;
    }
}

// Options take numbers by the header's rule, without the header's quotes.
TEST(ReadNumberTest, LeadingZerosAreDecimalAndQuotesAreNotANumber) {
    struct Case { std::string written; std::optional<uint32_t> value; };
    // No sign, leading blank, quotes, or 0b or 0o prefix is accepted.
    for (const Case& c : {Case{"077", 77u}, Case{"0x77", 0x77u}, Case{"0", 0u}, Case{"00", 0u},
                          Case{"0b1", std::nullopt}, Case{"0o7", std::nullopt}, Case{"+7", std::nullopt},
                          Case{" 7", std::nullopt}, Case{"\"7\"", std::nullopt}}) {
        EXPECT_EQ(vbf::ReadNumber(c.written), c.value) << c.written;
    }
}

TEST(ReadDataFormatTest, HighNibbleCompressesLowNibbleEncrypts) {
    using vbf::Compression;
    using vbf::Status;
    struct Case { std::string header; Status status; Compression compression; };
    // A missing identifier means Stored. The high nibble picks Lzss (1) or Lzma (2), and 32
    // decimal equals 0x20. The first statement wins. Any nonzero low nibble means EncryptedData.
    // Non-Ok cases report Stored.
    for (const Case& c : {Case{"vbf;", Status::Ok, Compression::Stored},
                          Case{"data_format_identifier = 0x00;", Status::Ok, Compression::Stored},
                          Case{"data_format_identifier = 0x10;", Status::Ok, Compression::Lzss},
                          Case{"data_format_identifier = 0x20;", Status::Ok, Compression::Lzma},
                          Case{"data_format_identifier = 32;", Status::Ok, Compression::Lzma},
                          Case{"data_format_identifier = \"0x10\";", Status::Ok, Compression::Lzss},
                          Case{"data_format_identifier = 0x10; data_format_identifier = 0x00;", Status::Ok,
                               Compression::Lzss},
                          Case{"data_format_identifier = 0x01;", Status::EncryptedData, Compression::Stored},
                          Case{"data_format_identifier = 0x11;", Status::EncryptedData, Compression::Stored},
                          Case{"data_format_identifier = 0x30;", Status::UnknownCompression, Compression::Stored},
                          Case{"data_format_identifier = 0x100;", Status::UnknownCompression, Compression::Stored},
                          Case{"data_format_identifier = LZSS;", Status::UnknownCompression, Compression::Stored}}) {
        const vbf::DataFormat format = vbf::ReadDataFormat(vbf::HeaderStatements(vbf::ReadStatements(c.header)));
        EXPECT_EQ(format.status, c.status) << c.header;
        EXPECT_EQ(format.compression, c.compression) << c.header;
    }
}

}  // namespace
