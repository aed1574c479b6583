// The shapes of header that files in the field and other tools write, each read as vbf2bin
// reads a container: the header ends where its braces close, every block and the file
// checksum check out, the verification table holds where one is named, and the statements
// and signatures come out as written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/VbfBuilders.h"
#include "vbf/format/Checksums.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/format/HeaderFields.h"
#include "vbf/format/HexValue.h"
#include "vbf/format/Sha256.h"
#include "vbf/format/Verification.h"

namespace {

using Statements = std::vector<std::pair<std::string, std::string>>;
using Blocks = std::vector<std::pair<std::uint32_t, std::string>>;

// Views the string's bytes as unsigned char for the hash and CRC functions. The pointer is valid
// only while the string lives unchanged.
const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Writes "0x" and eight uppercase hex digits. That is ten characters plus the terminator, hence
// 11; for example Hex32(300) is "0x0000012C".
std::string Hex32(std::uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// SHA-256 of one buffer in a single Update call.
vbf::Sha256Digest DigestOf(const unsigned char* data, std::size_t length) {
    vbf::Sha256 hash;
    hash.Update(data, length);
    return hash.Finish();
}

// The data blocks of every case, and the block of their verification table.
const Blocks kDataBlocks = {{0x80000000, std::string(300, '\x5A') + "code"}, {0x80004000, "calibration data"}};
// The verification table is stored as a third block at this address, which is the value every
// header's verification_block_start names.
constexpr std::uint32_t kTableAt = 0x8000F800;

// Lists each data block with its index, address, length and SHA-256 digest. listed.size() is taken
// before the push, so the indices are 0 and 1. BuildTable's bytes become a string so the table can
// be stored as a block.
std::string VerificationTable() {
    std::vector<vbf::BlockDigest> listed;
    for (const auto& [address, data] : kDataBlocks) {
        listed.push_back({listed.size(), address, data.size(), DigestOf(Bytes(data), data.size())});
    }
    const std::vector<unsigned char> table = vbf::BuildTable(listed);
    return {table.begin(), table.end()};
}

// What every case's signature statement writes, in whatever shape.
const std::vector<unsigned char> kSignature = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// A block as stored, the CRC-16 of its data as its trailer.
std::string TrailedBlock(std::uint32_t address, const std::string& data) {
    // The CRC-16 covers the data only, and the trailer holds its high byte first; a CRC of 0x1234
    // is stored as 0x12, 0x34.
    const std::uint16_t crc = vbf::Crc16CcittFalse(Bytes(data), data.size());
    return Block(address, data, {static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)});
}

// `text` with each $NAME of `values` replaced by its value.
std::string Filled(std::string text, const Statements& values) {
    // Every occurrence of each placeholder is replaced. The search resumes after the inserted
    // value, so text inside that value is never searched again.
    for (const auto& [name, value] : values) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
            text.replace(at, name.size(), value);
        }
    }
    return text;
}

// One shape of header, with the statements it must read back as.
struct ShapeCase {
    std::string name;
    // The header, in which $CRC stands for the file checksum, $LENGTH for the table's length
    // and $ROOT for its root hash, as 64 hexadecimal digits.
    std::string header;
    Statements statements;  // as read, with the same placeholders
    // True only where the header names a verification table; only then must the reading report
    // one.
    bool namesTable = false;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

// A header of `version` for a part of `type`, as most files write one.
ShapeCase Typed(const std::string& version, const std::string& type) {
    // A version "2.2" with type "SBL" gives "Version2.2SBL", and the dot becomes "_" so the name
    // is valid as a test name: "Version2_2SBL".
    std::string name = "Version" + version + type;
    name[name.find('.')] = '_';
    // LF lines, four-space indents and the brace on the header line, with the five statements in
    // the order they are written.
    return {name,
            "vbf_version = " + version + ";\nheader {\n    sw_part_number = \"32299618\";\n    sw_part_type = " + type +
                ";\n    data_format_identifier = 0x00;\n    file_checksum = $CRC;\n}",
            {{"vbf_version", version},
             {"sw_part_number", "\"32299618\""},
             {"sw_part_type", type},
             {"data_format_identifier", "0x00"},
             {"file_checksum", "$CRC"}}};
}

// The verification statements as read, where the root hash is written `root`.
Statements TableStatements(const std::string& root) {
    // The start is formatted by Hex32, so it reads back as "0x8000F800", exactly as the headers
    // write it.
    return {{"verification_block_start", Hex32(kTableAt)},
            {"verification_block_length", "$LENGTH"},
            {"verification_block_root_hash", root}};
}

// `first` is taken by value, so the result is a new list: first's statements, then then's.
Statements Joined(Statements first, const Statements& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The expectations show how values read back: comments are dropped and each run of spaces, tabs or
// line ends becomes one space, while the spacing of a list written on one line is kept. The
// signature is written either as one hex number or as a list of quoted hex strings.
const ShapeCase kCases[] = {
    {"AsTheFieldWritesIt",
     "vbf_version = 2.6;\r\nheader {\r\n\t// Created by the signing tool: 10/5/2016 on 6/9/2020 9:07 PM\r\n"
     "\tsw_part_number = \"32299618\";\r\n\tsw_version = \"XA\";\r\n\tsw_part_type  = EXE;\r\n"
     "\tdata_format_identifier = 0x00;\r\n\tecu_address = 0x1635;\r\n\tfile_checksum = $CRC;\r\n"
     "\terase = {{0x80000000,0x00010000 }};\r\n\tverification_block_start = 0x8000F800;\r\n"
     "\tverification_block_length = $LENGTH;\r\n\tverification_block_root_hash = 0x$ROOT;\r\n"
     "\tsw_signature_dev = 0x0123456789ABCDEF;\r\n}",
     Joined(Joined({{"vbf_version", "2.6"},
                    {"sw_part_number", "\"32299618\""},
                    {"sw_version", "\"XA\""},
                    {"sw_part_type", "EXE"},
                    {"data_format_identifier", "0x00"},
                    {"ecu_address", "0x1635"},
                    {"file_checksum", "$CRC"},
                    {"erase", "{{0x80000000,0x00010000 }}"}},
                   TableStatements("0x$ROOT")),
            {{"sw_signature_dev", "0x0123456789ABCDEF"}}),
     true},
    {"HeaderAndBraceOnSeparateLines",
     "vbf_version = 3.1;\nheader\n{\n    sw_part_type = SBL;\n    file_checksum = $CRC;\n}",
     {{"vbf_version", "3.1"}, {"sw_part_type", "SBL"}, {"file_checksum", "$CRC"}}},
    {"ASignatureListAfterTheFileChecksum",
     "vbf_version = 2.6;\nheader {\n    sw_part_type = EXE;\n    file_checksum = $CRC;\n"
     "    verification_block_start = 0x8000F800;\n    verification_block_length = $LENGTH;\n"
     "    verification_block_root_hash = \"$ROOT\";\n    sw_signature_dev = {\n        \"01234567\",\n"
     "        \"89ABCDEF\"\n    };\n}",
     Joined(Joined({{"vbf_version", "2.6"}, {"sw_part_type", "EXE"}, {"file_checksum", "$CRC"}},
                   TableStatements("\"$ROOT\"")),
            {{"sw_signature_dev", "{ \"01234567\", \"89ABCDEF\" }"}}),
     true},
    // Lines that start with a brace inside the header do not end it.
    {"AnOmitListWithBracesAtTheStartOfLines",
     "vbf_version = 4.0;\nheader\n{\nsw_part_type = EXE;\nomit = {\n{ 0x80000100, 0x00000010 },\n"
     "{ 0x80004000, 0x00000004 }\n};\nfile_checksum = $CRC;\n}",
     {{"vbf_version", "4.0"},
      {"sw_part_type", "EXE"},
      {"omit", "{ { 0x80000100, 0x00000010 }, { 0x80004000, 0x00000004 } }"},
      {"file_checksum", "$CRC"}}},
    {"ThreeEcuAddresses",
     "vbf_version = 3.0;\nheader {\n    sw_part_type = EXE;\n    ecu_address = { 0x1A, 0x1B, 0x1C };\n"
     "    file_checksum = $CRC;\n}",
     {{"vbf_version", "3.0"},
      {"sw_part_type", "EXE"},
      {"ecu_address", "{ 0x1A, 0x1B, 0x1C }"},
      {"file_checksum", "$CRC"}}},
    {"TwoPartNumbers",
     "vbf_version = 2.6;\nheader {\n    sw_part_number = { \"32299618\", \"32299619\" };\n    sw_part_type = DATA;\n"
     "    file_checksum = $CRC;\n}",
     {{"vbf_version", "2.6"},
      {"sw_part_number", "{ \"32299618\", \"32299619\" }"},
      {"sw_part_type", "DATA"},
      {"file_checksum", "$CRC"}}},
    // Comments hold what would be statements, braces and semicolons; CRLF and tabs run
    // through lists.
    {"CommentsTabsAndCrlf",
     "vbf_version = 2.6; // file_checksum = 0x00000000;\r\n/* header { } */\r\nheader {\r\n"
     "\t// } sw_part_type = SBL;\r\n\tsw_part_type\t=\tCUSTOM;\t// a part of our own\r\n"
     "\tsw_version = /* first */ \"XA\";\r\n\terase = {\r\n\t\t{ 0x80000000, 0x00008000 },\t// code\r\n"
     "\t\t{ 0x80008000, 0x00008000 }\r\n\t};\r\n\tfile_checksum = $CRC;\r\n\t/* sw_signature_dev = { \"00\" }; */\r\n}",
     {{"vbf_version", "2.6"},
      {"sw_part_type", "CUSTOM"},
      {"sw_version", "\"XA\""},
      {"erase", "{ { 0x80000000, 0x00008000 }, { 0x80008000, 0x00008000 } }"},
      {"file_checksum", "$CRC"}}},
    Typed("2.2", "SBL"),
    Typed("2.3", "ESS"),
    Typed("2.4", "EXE"),
    Typed("2.5", "DATA"),
    Typed("2.6", "SIGCFG"),
    Typed("3.0", "CARCFG"),
    Typed("3.1", "CUSTOM"),
    Typed("4.0", "GBL"),
    Typed("4.0", "TEST"),
};

// Takes each block's data as it passes.
class Collector : public vbf::BlockHandler {
public:
    // Each block opens a new entry, and the following Data calls append to the last entry. Data
    // therefore relies on BlockStarts having come first for its block.
    void BlockStarts(const vbf::BlockInFile& block) override { blocks.emplace_back(block.address, std::string()); }
    vbf::Status Data(const vbf::BlockInFile&, std::uint64_t, const unsigned char* data, std::size_t length) override {
        blocks.back().second.append(reinterpret_cast<const char*>(data), length);
        return vbf::Status::Ok;
    }

    Blocks blocks;
};

class HeaderShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(HeaderShapes, ReadAsWritten) {
    const ShapeCase& c = GetParam();
    // The table is built from the two data blocks and then stored after them, so the file holds
    // three blocks.
    const std::string table = VerificationTable();
    Blocks blocks = kDataBlocks;
    blocks.emplace_back(kTableAt, table);
    std::string body;
    for (const auto& [address, data] : blocks) body += TrailedBlock(address, data);
    // The root hash is the SHA-256 of the signed message made from the table's address and bytes,
    // not of the table alone.
    const std::vector<unsigned char> signedMessage = vbf::SignedMessage(kTableAt, Bytes(table), table.size());
    // $CRC is the CRC-32 of the whole body, trailers included, with the header left out.
    const Statements values = {
        {"$CRC", Hex32(vbf::Crc32(Bytes(body), body.size()))},
        {"$LENGTH", Hex32(static_cast<std::uint32_t>(table.size()))},
        {"$ROOT", vbf::DigestHex(DigestOf(signedMessage.data(), signedMessage.size()))}};
    // The header is filled before the read, so the header that is read back must equal this text
    // exactly.
    const std::string header = Filled(c.header, values);
    const std::string file = header + body;

    vbf::ReadOptions asVbf2bin;
    // Options as vbf2bin sets them. The header ends where its braces close, so braces inside lists
    // or comments must not end it early, and the table is checked against the blocks.
    asVbf2bin.headerEnd = vbf::HeaderEnd::BracesClose;
    asVbf2bin.verifiesTable = true;
    Collector collector;
    const vbf::ContainerRead reading = vbf::ReadContainer({Bytes(file), file.size()}, collector, asVbf2bin);
    ASSERT_EQ(reading.status, vbf::Status::Ok);
    EXPECT_TRUE(reading.Delivered());
    EXPECT_EQ(reading.header, header);
    EXPECT_EQ(collector.blocks, blocks);
    EXPECT_TRUE(reading.trailerProblems.empty());
    ASSERT_TRUE(reading.fileChecksum);
    // The checksum named by file_checksum must equal the one computed over the body.
    EXPECT_EQ(reading.fileChecksum->stored, reading.fileChecksum->computed);

    Statements read;
    for (const vbf::HeaderStatement& statement : vbf::ReadStatements(reading.header)) {
        read.emplace_back(statement.name, statement.value);
        // Every sw_signature statement, whatever its shape, must decode to the same eight bytes.
        if (statement.name.rfind("sw_signature", 0) == 0) {
            EXPECT_EQ(vbf::ReadHexValue(statement.value), kSignature) << statement.value;
        }
    }
    Statements expected;
    // The expected values carry the same placeholders as the header, so they are filled the same
    // way.
    for (const auto& [name, value] : c.statements) expected.emplace_back(name, Filled(value, values));
    EXPECT_EQ(read, expected);

    // A verification result is present exactly when the header names a table.
    ASSERT_EQ(reading.verification.has_value(), c.namesTable);
    if (c.namesTable) {
        EXPECT_EQ(reading.verification->problem, vbf::TableProblem::None);
        // On failure, the message shows the root hash statement as it was read.
        EXPECT_EQ(reading.verification->Root(), vbf::RootVerdict::Ok)
            << "verification_block_root_hash = " << reading.verification->statements.rootHash.value_or("");
        EXPECT_TRUE(reading.verification->Holds());
    }
}

// The case names become the test names, which is why Typed replaces the dot.
INSTANTIATE_TEST_SUITE_P(Table, HeaderShapes, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
