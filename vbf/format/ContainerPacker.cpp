#include "vbf/format/ContainerPacker.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <variant>

#include "vbf/codecs/Decoders.h"
#include "vbf/codecs/Encoders.h"
#include "vbf/format/Checksums.h"
#include "vbf/format/Container.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/format/DataFormatField.h"
#include "vbf/format/HeaderEdit.h"
#include "vbf/format/HeaderFields.h"
#include "vbf/format/HexValue.h"

namespace vbf {

namespace {

void PutBE32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

Sha256Digest DigestOf(const std::vector<unsigned char>& data) {
    Sha256 hash;
    hash.Update(data.data(), data.size());
    return hash.Finish();
}

// Takes decoded data as it comes and tells whether it is `expected`, whole.
class ComparingSink final : public DecodedSink {
public:
    explicit ComparingSink(const std::vector<unsigned char>& expected) : expected_(expected) {}
    Status Decoded(const unsigned char* data, std::size_t length) override {
        if (length > expected_.size() - compared_ ||
            !std::equal(data, data + length, expected_.begin() + static_cast<std::ptrdiff_t>(compared_))) {
            return Status::CorruptCompressedData;
        }
        compared_ += length;
        return Status::Ok;
    }
    bool Whole() const { return compared_ == expected_.size(); }

private:
    const std::vector<unsigned char>& expected_;
    std::size_t compared_ = 0;
};

// Whether `encoded` decodes to `data`: an encoder's fault must refuse the file, not write a
// block that fails its own trailer.
bool DecodesTo(Compression compression, const std::vector<unsigned char>& encoded,
               const std::vector<unsigned char>& data) {
    ComparingSink sink(data);
    const std::unique_ptr<BlockDecoder> decoder = MakeDecoder(compression, sink, UINT64_MAX);
    if (!decoder) return encoded == data;
    decoder->Start();
    return decoder->Feed(encoded.data(), encoded.size()) == Status::Ok && decoder->Finish() == Status::Ok &&
           sink.Whole();
}

// The block as the container stores it, or why it cannot be stored.
std::variant<std::vector<unsigned char>, PackProblem> Stored(Compression compression, const BlockToPack& block) {
    std::vector<unsigned char> encoded = EncodeBlock(compression, block.data.data(), block.data.size());
    if (std::uint64_t{encoded.size()} > UINT32_MAX) return PackProblem::BlockTooLarge;
    if (!DecodesTo(compression, encoded, block.data)) return PackProblem::EncodingFailed;
    std::vector<unsigned char> stored;
    stored.reserve(encoded.size() + 10);
    PutBE32(stored, block.address);
    PutBE32(stored, static_cast<std::uint32_t>(encoded.size()));
    stored.insert(stored.end(), encoded.begin(), encoded.end());
    const std::uint16_t crc = Crc16CcittFalse(block.data.data(), block.data.size());
    stored.push_back(static_cast<unsigned char>(crc >> 8));
    stored.push_back(static_cast<unsigned char>(crc & 0xFF));
    return stored;
}

// Sets `name` in a header that closes, where it can always be added.
void Set(std::string& header, const char* name, const std::string& value) {
    header = *SetStatement(header, name, value);
}

// The spelling a new signature takes: its statement's own where it has one, else another
// signature's, else the root hash's.
std::optional<std::string> SignatureSpelling(const std::string& header, const std::string& statement) {
    std::optional<std::string> like = FindHeaderField(header, statement);
    for (const char* other : kSignatureStatements) {
        if (!like) like = FindHeaderField(header, other);
    }
    return like ? like : FindHeaderField(header, "verification_block_root_hash");
}

// Keeps, makes anew or drops the signature statements of a header whose signed message is
// `message`, `changed` from the one its signatures were made over, as `policy` says.
PackProblem Resign(std::string& header, const std::vector<unsigned char>& message, bool changed,
                   const SignaturePolicy& policy, PackedContainer& packed) {
    std::vector<std::string> present;
    for (const char* statement : kSignatureStatements) {
        if (FindHeaderField(header, statement)) present.emplace_back(statement);
    }
    const bool wanted = policy.key && std::find(present.begin(), present.end(), policy.statement) == present.end();
    if (!changed && !wanted) return PackProblem::None;
    if (policy.key) {
        const std::vector<unsigned char> signature = policy.key->Sign(message);
        if (signature.empty()) return PackProblem::SigningFailed;
        Set(header, policy.statement.c_str(), HexLike(signature, SignatureSpelling(header, policy.statement)));
        packed.signedAnew = true;
    } else if (!present.empty() && !policy.drop) {
        return PackProblem::SignatureWouldBreak;
    }
    if (!changed) return PackProblem::None;
    for (const std::string& statement : present) {
        if (policy.key && statement == policy.statement) continue;
        header = RemoveStatements(header, statement);
        packed.droppedSignatures.push_back(statement);
    }
    return PackProblem::None;
}

// Remakes the verification table of a signed file, whose header `said` of it: its block's
// data, the statements that describe it, and what becomes of the signatures.
PackProblem RemakeTable(std::string& header, const VerificationStatements& said, std::vector<BlockToPack>& blocks,
                        const SignaturePolicy& signatures, PackedContainer& packed) {
    if (!said.address) return PackProblem::TableStartUnreadable;
    const auto table = std::find_if(blocks.begin(), blocks.end(),
                                    [&](const BlockToPack& block) { return block.address == *said.address; });
    if (table == blocks.end()) return PackProblem::NoTableBlock;
    if (blocks.size() - 1 > 0xFFFF) return PackProblem::TooManyBlocks;
    std::vector<BlockDigest> listed;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks.begin() + static_cast<std::ptrdiff_t>(i) == table) continue;
        listed.push_back({i, blocks[i].address, blocks[i].data.size(), DigestOf(blocks[i].data)});
    }
    // What the table's block holds past the table it had, padding, stays after the new one.
    const std::vector<unsigned char>& old = table->data;
    const std::size_t oldLength = std::min<std::size_t>(said.length.value_or(old.size()), old.size());
    std::vector<unsigned char> remade = BuildTable(listed);
    const std::vector<unsigned char> message = SignedMessage(*said.address, remade.data(), remade.size());
    const std::optional<std::string> writtenLength = FindHeaderField(header, "verification_block_length");
    Set(header, "verification_block_length", NumberLike(static_cast<std::uint32_t>(remade.size()), writtenLength, 8));
    const Sha256Digest root = DigestOf(message);
    Set(header, "verification_block_root_hash", HexLike({root.begin(), root.end()}, said.rootHash));
    remade.insert(remade.end(), old.begin() + static_cast<std::ptrdiff_t>(oldLength), old.end());
    table->data = std::move(remade);
    const std::uint64_t tableEnd = table->address + std::uint64_t{table->data.size()};
    if (tableEnd > std::uint64_t{1} << 32) return PackProblem::TableOverlapsData;
    for (const BlockToPack& block : blocks) {
        if (&block != &*table && block.address < tableEnd &&
            table->address < block.address + std::uint64_t{block.data.size()}) {
            return PackProblem::TableOverlapsData;
        }
    }
    packed.tableBlock = static_cast<std::size_t>(table - blocks.begin());
    // The signatures are over the message whose hash the header's root hash was: only where it
    // is this message's are they known to hold.
    const std::optional<Sha256Digest> rootWritten = said.rootHash ? ReadDigest(*said.rootHash) : std::nullopt;
    return Resign(header, message, rootWritten != root, signatures, packed);
}

// Ends `header` at the "}" that closes it, blanks after it left out.
PackProblem CloseHeader(std::string& header) {
    HeaderScanner scanner;
    std::size_t end = 0;
    while (end < header.size() && !scanner.Take(header[end])) ++end;
    if (end == header.size()) return PackProblem::HeaderUnclosed;
    if (header.find_first_not_of(" \t\r\n", end + 1) != std::string::npos) return PackProblem::TextAfterHeader;
    header.resize(end + 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.data());
    return HeaderHasSignature(bytes, header.size()) ? PackProblem::None : PackProblem::NotVbf;
}

}  // namespace

PackedContainer PackContainer(std::string header, std::vector<BlockToPack> blocks, const SignaturePolicy& signatures) {
    PackedContainer packed;
    packed.problem = blocks.empty() ? PackProblem::NoBlocks : CloseHeader(header);
    if (packed.problem != PackProblem::None) return packed;
    const HeaderStatements statements(ReadStatements(header));
    const DataFormat format = ReadDataFormat(statements);
    if (format.status != Status::Ok) {
        packed.problem = format.status == Status::EncryptedData ? PackProblem::EncryptedData
                                                                : PackProblem::UnknownCompression;
        return packed;
    }
    packed.header = std::move(header);
    const std::optional<VerificationStatements> table = ReadVerificationStatements(statements);
    if (signatures.key && !table) {
        packed.problem = PackProblem::NothingToSign;
        return packed;
    }
    if (table) {
        packed.problem = RemakeTable(packed.header, *table, blocks, signatures, packed);
        if (packed.problem != PackProblem::None) return packed;
    }
    std::uint32_t checksum = 0;
    for (const BlockToPack& block : blocks) {
        auto stored = Stored(format.compression, block);
        if (const PackProblem* problem = std::get_if<PackProblem>(&stored)) {
            packed.problem = *problem;
            packed.blocks.clear();
            return packed;
        }
        packed.blocks.push_back(std::move(std::get<std::vector<unsigned char>>(stored)));
        checksum = Crc32(packed.blocks.back().data(), packed.blocks.back().size(), checksum);
    }
    Set(packed.header, "file_checksum", NumberLike(checksum, FindHeaderField(packed.header, "file_checksum"), 8));
    if (packed.header.size() > kLongestHeader) {
        packed.problem = PackProblem::HeaderTooLong;
        packed.blocks.clear();
    }
    return packed;
}

}  // namespace vbf
