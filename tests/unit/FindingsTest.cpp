#include "vbf/check/Findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vbf/format/ContainerPacker.h"
#include "vbf/format/HeaderEdit.h"

namespace {

// A container packed from `header` and three blocks, as a file holds it.
std::string Packed(const std::string& header) {
    std::vector<vbf::BlockToPack> blocks = {{0x1000, std::vector<unsigned char>(64, 0x11)},
                                            {0x2000, std::vector<unsigned char>(32, 0x22)},
                                            {0x3000, std::vector<unsigned char>(16, 0x33)}};
    const vbf::PackedContainer packed = vbf::PackContainer(header, std::move(blocks), {});
    EXPECT_EQ(packed.problem, vbf::PackProblem::None);
    std::string file = packed.header;
    for (const auto& block : packed.blocks) file.append(block.begin(), block.end());
    return file;
}

const std::string kSigned = Packed(
    "vbf_version = 2.6;\nheader {\n  data_format_identifier = 0x00;\n  file_checksum = 0x0;\n"
    "  verification_block_start = 0x3000;\n  verification_block_length = 0x10;\n"
    "  verification_block_root_hash = 0x00;\n}");
// Without file_checksum, which the packer adds: a cut or a tail then changes nothing else.
std::string WithoutFileChecksum(const std::string& file) {
    const std::size_t headerEnd = file.find('}') + 1;
    return vbf::RemoveStatements(file.substr(0, headerEnd), "file_checksum") + file.substr(headerEnd);
}
const std::string kPlain = WithoutFileChecksum(Packed("vbf_version = 2.6;\nheader {\n  data_format_identifier = 0x00;\n}"));

// Where the first block's data starts in a packed file.
std::size_t FirstData(const std::string& file) { return file.find('}') + 1 + 8; }

std::vector<vbf::Finding> FindingsOfFile(const std::string& file) {
    struct Nothing : vbf::BlockHandler {
        vbf::Status Data(const vbf::BlockInFile&, std::uint64_t, const unsigned char*, std::size_t) override {
            return vbf::Status::Ok;
        }
    } handler;
    vbf::ReadOptions reading;
    reading.verifiesTable = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const vbf::ContainerRead read = vbf::ReadContainer({bytes, file.size()}, handler, reading);
    EXPECT_TRUE(read.Delivered());
    return vbf::FindingsOf(read);
}

std::vector<vbf::FindingKind> KindsOf(const std::vector<vbf::Finding>& findings) {
    std::vector<vbf::FindingKind> kinds;
    for (const vbf::Finding& finding : findings) kinds.push_back(finding.kind);
    return kinds;
}

// Each edit of a file, the findings in the order they are met, and whether each program's
// rule refuses the file for them.
TEST(FindingsTest, KindsInOrderAndWhatEachRuleRefuses) {
    using K = vbf::FindingKind;
    std::string changedData = kSigned;
    changedData[FirstData(changedData)] ^= 1;
    std::string repeated = kPlain;
    repeated.insert(repeated.find('}'), "  data_format_identifier = 0x10;\n");
    struct Case {
        const char* name;
        std::string file;
        std::vector<K> kinds;
        bool conversionRefuses;
        bool repackingRefuses;
    };
    for (const Case& c : {
             Case{"whole and signed", kSigned, {}, false, false},
             Case{"a changed byte", changedData, {K::TrailerMismatch, K::FileChecksumMismatch, K::TableEntryMismatch},
                  true, true},
             Case{"cut inside the last trailer", kPlain.substr(0, kPlain.size() - 1), {K::TrailerCut}, false, true},
             Case{"three bytes after the last block", kPlain + "abc", {K::TrailingBytes}, false, false},
             Case{"a repeated data_format_identifier", repeated, {K::RepeatedStatement}, false, false},
         }) {
        const std::vector<vbf::Finding> found = FindingsOfFile(c.file);
        EXPECT_EQ(KindsOf(found), c.kinds) << c.name;
        EXPECT_EQ(vbf::FirstRefusal(found, vbf::Rule::Conversion) != nullptr, c.conversionRefuses) << c.name;
        EXPECT_EQ(vbf::FirstRefusal(found, vbf::Rule::Repacking) != nullptr, c.repackingRefuses) << c.name;
    }
}

// A finding says what it is of: the block, its address, what the file says and what the data
// gives.
TEST(FindingsTest, AFindingCarriesWhatItIsOf) {
    std::string file = kSigned;
    const std::size_t trailer = FirstData(file) + 64;
    file[trailer] ^= 0x80;  // the first block's trailer, its data untouched
    const std::vector<vbf::Finding> found = FindingsOfFile(file);
    ASSERT_GE(found.size(), 1u);
    const vbf::Finding& mismatch = found.front();
    EXPECT_EQ(mismatch.kind, vbf::FindingKind::TrailerMismatch);
    EXPECT_EQ(mismatch.block, 0u);
    EXPECT_EQ(mismatch.address, 0x1000u);
    EXPECT_EQ(mismatch.expected.size(), 6u);
    EXPECT_EQ(mismatch.computed.substr(0, 2), "0x");
    EXPECT_NE(mismatch.expected, mismatch.computed);
    EXPECT_EQ(std::stoul(mismatch.expected, nullptr, 16) ^ std::stoul(mismatch.computed, nullptr, 16), 0x8000u);

    std::string repeated = kPlain;
    repeated.insert(repeated.find('}'), "  data_format_identifier = 0x10;\n");
    const vbf::Finding again = FindingsOfFile(repeated).at(0);
    EXPECT_EQ(again.statement, "data_format_identifier");
    EXPECT_EQ(again.expected, "0x00");
    EXPECT_EQ(again.written, "0x10");
}

// Every kind is in the table of rules: a kind forgotten there would refuse every file that
// has it, whatever was meant.
TEST(FindingsTest, TheRulesDifferOnlyOnACutTrailer) {
    for (int kind = 0; kind <= static_cast<int>(vbf::FindingKind::NoSignature); ++kind) {
        const auto k = static_cast<vbf::FindingKind>(kind);
        EXPECT_EQ(vbf::Refuses(k, vbf::Rule::Conversion) != vbf::Refuses(k, vbf::Rule::Repacking),
                  k == vbf::FindingKind::TrailerCut)
            << kind;
    }
}

}  // namespace
