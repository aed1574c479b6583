#include "vbf/format/Verification.h"

#include <algorithm>
#include <map>

#include "vbf/format/Container.h"
#include "vbf/format/HeaderFields.h"

namespace vbf {

namespace {

std::uint16_t ReadBE16(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] << 8 | at[1]); }

void PutBE32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

int HexValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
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

std::optional<VerificationStatements> ReadVerificationStatements(std::string_view header) {
    VerificationStatements statements;
    statements.start = FindHeaderField(header, "verification_block_start");
    if (statements.start) statements.address = ReadHeaderNumber(*statements.start);
    const std::optional<std::string> length = FindHeaderField(header, "verification_block_length");
    if (length) statements.length = ReadHeaderNumber(*length);
    statements.rootHash = FindHeaderField(header, "verification_block_root_hash");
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
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    if (text.size() != 64) return std::nullopt;
    Sha256Digest digest{};
    for (std::size_t i = 0; i < 64; ++i) {
        const int value = HexValue(text[i]);
        if (value < 0) return std::nullopt;
        digest[i / 2] = static_cast<unsigned char>(digest[i / 2] << 4 | value);
    }
    return digest;
}

std::optional<std::vector<unsigned char>> ReadSignature(std::string_view value) {
    // Outside the quotes only braces, commas and blanks; inside them only hex digits. Without
    // quotes, the value is the digits, 0x before them or not.
    if (value.find('"') == std::string_view::npos) {
        const bool prefixed = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
        return ReadSignature("\"" + std::string(prefixed ? value.substr(2) : value) + "\"");
    }
    std::string digits;
    bool quoted = false;
    for (const char c : value) {
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted ? HexValue(c) < 0 : std::string_view("{}, ").find(c) == std::string_view::npos) {
            return std::nullopt;
        } else if (quoted) {
            digits += c;
        }
    }
    if (quoted || digits.empty() || digits.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(HexValue(digits[i]) << 4 | HexValue(digits[i + 1])));
    }
    return bytes;
}

std::string DigestHex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

}  // namespace vbf
