// The verification table checked against the blocks' digests, where the program tests cannot
// easily reach: blocks that share an address, listed in another order, and lengths the table
// cannot have.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vbf/format/Sha256.h"
#include "vbf/format/Verification.h"

namespace {

using Bytes = std::vector<unsigned char>;

vbf::Sha256Digest DigestOf(const std::string& text) {
    vbf::Sha256 hash;
    hash.Update(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return hash.Finish();
}

// Appends the low `bytes` bytes of value, most significant first: 0x9000 with 2 gives 90 00.
void PutBE(Bytes& out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// The table as these tests write it has two bytes of format and two of entry count. Each entry
// then has a four-byte address, a four-byte length and its digest, 40 bytes an entry with a
// 32-byte SHA-256 digest, so two entries make 84 bytes.
Bytes Table(const std::vector<vbf::BlockDigest>& listed) {
    Bytes table;
    PutBE(table, vbf::kTableFormatSha256Rsa2048, 2);
    PutBE(table, static_cast<std::uint32_t>(listed.size()), 2);
    for (const vbf::BlockDigest& block : listed) {
        PutBE(table, block.address, 4);
        PutBE(table, static_cast<std::uint32_t>(block.length), 4);
        table.insert(table.end(), block.digest.begin(), block.digest.end());
    }
    return table;
}

// Statements with the text and value 0x9000, the given table length and no last value.
vbf::VerificationStatements Said(std::uint32_t length) { return {"0x9000", 0x9000, length, std::nullopt}; }

TEST(VerificationTest, BlocksAtOneAddressAreMatchedByWhatTheTableSaysOfThem) {
    const std::vector<vbf::BlockDigest> blocks = {{0, 0x1000, 3, DigestOf("abc")},
                                                  {1, 0x1000, 5, DigestOf("defgh")},
                                                  {2, 0x9000, 0, {}}};
    // Both blocks sit at 0x1000 and are listed in reverse, so the first entry, of length 5, has to
    // resolve to block 1 by what it says of the block rather than by its position.
    const Bytes table = Table({blocks[1], blocks[0]});  // listed the other way round
    const vbf::VerificationCheck check =
        vbf::CheckVerification(Said(static_cast<std::uint32_t>(table.size())), blocks, 2, table);
    EXPECT_EQ(check.problem, vbf::TableProblem::None);
    ASSERT_EQ(check.entries.size(), 2u);
    EXPECT_EQ(check.entries[0].verdict, vbf::EntryVerdict::Ok);
    EXPECT_EQ(check.entries[0].block->index, 1u);
    EXPECT_EQ(check.entries[1].verdict, vbf::EntryVerdict::Ok);
    EXPECT_TRUE(check.leftOut.empty());
    EXPECT_TRUE(check.Holds());
}

TEST(VerificationTest, ALengthNoTableCanHaveIsRefusedAsSuch) {
    const std::vector<vbf::BlockDigest> blocks = {{0, 0x9000, 4, {}}};
    // 0 and 2 are too short for the four-byte head, and kLongestTable + 40 is one entry's worth of
    // bytes beyond the longest table.
    for (const std::uint32_t length : {0u, 2u, static_cast<std::uint32_t>(vbf::kLongestTable + 40)}) {
        const vbf::VerificationCheck check = vbf::CheckVerification(Said(length), blocks, 0, Bytes(4, 0));
        EXPECT_EQ(check.problem, vbf::TableProblem::CountDoesNotFit) << length;
        EXPECT_FALSE(check.Holds());
    }
    // 44 is a four-byte head plus one entry, but only four bytes are given, so the table counts as
    // cut rather than impossible.
    const vbf::VerificationCheck cut = vbf::CheckVerification(Said(44), blocks, 0, Bytes(4, 0));
    EXPECT_EQ(cut.problem, vbf::TableProblem::TableCut);
}

}  // namespace
