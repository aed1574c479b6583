#include "vbf/format/Verification.h"

#include <algorithm>
#include <map>

#include "vbf/format/Container.h"
#include "vbf/format/HeaderFields.h"
#include "vbf/format/HexValue.h"

namespace vbf {

namespace {

std::uint16_t ReadBE16(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] << 8 | at[1]); }

void PutBE32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// Why there is no table to hash, if there is none.
TableProblem Unreadable(const VerificationStatements& statements, std::optional<std::size_t> tableBlock,
                        const std::vector<unsigned char>& table) {
    if (!statements.address) return TableProblem::StartUnreadable;
    if (!statements.length) return TableProblem::LengthUnreadable;
    if (!tableBlock) return TableProblem::NoTableBlock;
    if (*statements.length < kTableHeadSize || *statements.length > kLongestTable) return TableProblem::CountDoesNotFit;
    if (table.size() < *statements.length) return TableProblem::TableCut;
    return TableProblem::None;
}

// Why the entries of a table of `length` bytes cannot be read, if they cannot.
TableProblem Malformed(const std::vector<unsigned char>& table, std::uint32_t length) {
    if (ReadBE16(table.data()) != kTableFormatSha256Rsa2048) return TableProblem::UnknownFormat;
    if (kTableHeadSize + kTableEntrySize * ReadBE16(table.data() + 2) != length) return TableProblem::CountDoesNotFit;
    return TableProblem::None;
}

}  // namespace

std::optional<VerificationStatements> ReadVerificationStatements(const HeaderStatements& header) {
    VerificationStatements statements;
    statements.start = header.First("verification_block_start");
    if (statements.start) statements.address = ReadHeaderNumber(*statements.start);
    const std::optional<std::string> length = header.First("verification_block_length");
    if (length) statements.length = ReadHeaderNumber(*length);
    statements.rootHash = header.First("verification_block_root_hash");
    if (!statements.start && !length && !statements.rootHash) return std::nullopt;
    return statements;
}

bool VerificationCheck::Holds() const {
    return problem == TableProblem::None && leftOut.empty() && !RootFails() &&
           std::all_of(entries.begin(), entries.end(),
                       [](const TableEntry& entry) { return entry.verdict == EntryVerdict::Ok; });
}

VerificationCheck CheckVerification(const VerificationStatements& statements, const std::vector<BlockDigest>& blocks,
                                    std::optional<std::size_t> tableBlock, const std::vector<unsigned char>& table) {
    VerificationCheck check;
    check.statements = statements;
    check.tableBlock = tableBlock;
    if (statements.rootHash) check.storedRoot = ReadDigest(*statements.rootHash);
    check.problem = Unreadable(statements, tableBlock, table);
    if (check.problem != TableProblem::None) return check;
    const std::uint32_t length = *statements.length;
    check.signedMessage = SignedMessage(*statements.address, table.data(), length);
    Sha256 root;
    root.Update(check.signedMessage.data(), check.signedMessage.size());
    check.computedRoot = root.Finish();
    check.format = ReadBE16(table.data());
    check.problem = Malformed(table, length);
    if (check.problem != TableProblem::None) return check;

    // The blocks by address, the table's own left out: an entry takes a block at its address
    // not taken yet, the one that it describes where several start there.
    std::multimap<std::uint32_t, std::size_t> unlisted;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].index != *tableBlock) unlisted.emplace(blocks[i].address, i);
    }
    for (std::size_t at = kTableHeadSize; at < length; at += kTableEntrySize) {
        TableEntry entry{ReadBE32(table.data() + at), ReadBE32(table.data() + at + 4), {}, EntryVerdict::NoSuchBlock, {}};
        std::copy_n(table.data() + at + 8, entry.stored.size(), entry.stored.begin());
        const auto [first, last] = unlisted.equal_range(entry.address);
        auto taken = std::find_if(first, last, [&](const auto& place) {
            return blocks[place.second].length == entry.length && blocks[place.second].digest == entry.stored;
        });
        if (taken == last) taken = first;
        if (taken != last) {
            const BlockDigest& block = blocks[taken->second];
            entry.block = block;
            entry.verdict = block.length != entry.length    ? EntryVerdict::LengthDiffers
                            : block.digest != entry.stored ? EntryVerdict::Mismatch
                                                           : EntryVerdict::Ok;
            unlisted.erase(taken);
        }
        check.entries.push_back(entry);
    }
    std::vector<std::size_t> leftOut;
    for (const auto& place : unlisted) leftOut.push_back(place.second);
    std::sort(leftOut.begin(), leftOut.end());  // in file order
    for (const std::size_t i : leftOut) check.leftOut.push_back(blocks[i]);
    return check;
}

std::vector<unsigned char> BuildTable(const std::vector<BlockDigest>& listed) {
    std::vector<unsigned char> table;
    table.push_back(static_cast<unsigned char>(kTableFormatSha256Rsa2048 >> 8));
    table.push_back(static_cast<unsigned char>(kTableFormatSha256Rsa2048 & 0xFF));
    table.push_back(static_cast<unsigned char>(listed.size() >> 8));
    table.push_back(static_cast<unsigned char>(listed.size() & 0xFF));
    for (const BlockDigest& block : listed) {
        PutBE32(table, block.address);
        PutBE32(table, static_cast<std::uint32_t>(block.length));
        table.insert(table.end(), block.digest.begin(), block.digest.end());
    }
    return table;
}

std::vector<unsigned char> SignedMessage(std::uint32_t address, const unsigned char* table, std::size_t length) {
    std::vector<unsigned char> message;
    PutBE32(message, address);
    PutBE32(message, static_cast<std::uint32_t>(length));
    message.insert(message.end(), table, table + length);
    return message;
}

std::optional<Sha256Digest> ReadDigest(std::string_view text) {
    const std::optional<std::vector<unsigned char>> bytes = ReadHexValue(text);
    if (!bytes || bytes->size() != Sha256Digest().size()) return std::nullopt;
    Sha256Digest digest{};
    std::copy(bytes->begin(), bytes->end(), digest.begin());
    return digest;
}

std::string DigestHex(const Sha256Digest& digest) { return HexDigits(digest.data(), digest.size()); }

}  // namespace vbf
