// The --info report as one JSON document, written as the files are read: {"files": [...]},
// an object for each file, its blocks one to a line. The README gives the schema.
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/vbf2bin/InfoWriters.h"
#include "cli/common/CheckWords.h"

namespace {

using Json = nlohmann::ordered_json;  // members in the order written

// Text from a file (names, values) need not be UTF-8; what is not is replaced, as JSON must be.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// An absent value becomes JSON null rather than a missing member, so every object keeps the same
// keys.
Json OrNull(const std::optional<std::uint64_t>& value) { return value ? Json(*value) : Json(); }
Json OrNull(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

const char* CompressionName(vbf::Compression compression) {
    switch (compression) {
    case vbf::Compression::Stored: return "stored";
    case vbf::Compression::Lzss: return "lzss";
    case vbf::Compression::Lzma: return "lzma";
    }
    // Reached only by a value outside the listed enumerators, which then yields an empty string.
    return "";
}

// The order matters: a zero trailer length is "missing" before wholeness is asked, and a partial
// trailer is "cut" and never compared. Only a whole trailer can be "mismatch" or "ok".
const char* TrailerVerdict(const vbf::TrailerCheck& trailer) {
    if (trailer.trailerLength == 0) return "missing";
    if (!trailer.Whole()) return "cut";
    return trailer.Fails() ? "mismatch" : "ok";
}

Json FileChecksum(const vbf::FileChecksumCheck& check) {
    // Same precedence: no written checksum gives "absent", a written one that is not a number
    // gives "not_a_number", and only then are the checksums compared.
    const char* verdict = !check.written ? "absent" : check.Unreadable() ? "not_a_number" : check.Fails() ? "mismatch" : "ok";
    return {{"written", OrNull(check.written)},
            {"stored", check.stored ? Json(*check.stored) : Json()},
            {"computed", check.computed},
            {"verdict", verdict}};
}

const char* EntryVerdict(vbf::EntryVerdict verdict) {
    switch (verdict) {
    case vbf::EntryVerdict::Ok: return "ok";
    case vbf::EntryVerdict::Mismatch: return "mismatch";
    case vbf::EntryVerdict::NoSuchBlock: return "no_such_block";
    case vbf::EntryVerdict::LengthDiffers: return "length_differs";
    }
    return "";
}

const char* RootVerdict(vbf::RootVerdict verdict) {
    switch (verdict) {
    case vbf::RootVerdict::Absent: return "absent";
    case vbf::RootVerdict::Ok: return "ok";
    case vbf::RootVerdict::Mismatch: return "mismatch";
    case vbf::RootVerdict::NotChecked: return "not_checked";
    }
    return "";
}

// A block by its number from 1, as the report numbers them.
Json BlockNumber(std::size_t index) { return index + 1; }

Json Verification(const vbf::VerificationCheck& check) {
    const vbf::VerificationStatements& said = check.statements;
    // Only a table read without a problem gets a null problem and a format; otherwise the problem
    // is described through TableProblemOf and format is null.
    const bool read = check.problem == vbf::TableProblem::None;
    Json entries = Json::array();
    // For an entry that matches no block, "block" and "computed" are null.
    for (const vbf::TableEntry& entry : check.entries) {
        entries.push_back({{"address", entry.address},
                           {"length", entry.length},
                           {"sha256", vbf::DigestHex(entry.stored)},
                           {"block", entry.block ? BlockNumber(entry.block->index) : Json()},
                           {"computed", entry.block ? Json(vbf::DigestHex(entry.block->digest)) : Json()},
                           {"verdict", EntryVerdict(entry.verdict)}});
    }
    // Blocks that the table does not list, each with its own digest.
    Json leftOut = Json::array();
    for (const vbf::BlockDigest& block : check.leftOut) {
        leftOut.push_back({{"block", BlockNumber(block.index)},
                           {"address", block.address},
                           {"length", block.length},
                           {"computed", vbf::DigestHex(block.digest)}});
    }
    return {{"start", OrNull(said.start)},
            {"address", said.address ? Json(*said.address) : Json()},
            {"length", said.length ? Json(*said.length) : Json()},
            {"problem", read ? Json() : Json(Describe(*vbf::TableProblemOf(check)))},
            {"table_block", check.tableBlock ? BlockNumber(*check.tableBlock) : Json()},
            {"format", read ? Json(check.format) : Json()},
            {"entries", entries},
            {"not_in_table", leftOut},
            {"root_hash",
             {{"written", OrNull(said.rootHash)},
              {"computed", check.computedRoot ? Json(vbf::DigestHex(*check.computedRoot)) : Json()},
              {"verdict", RootVerdict(check.Root())}}}};
}

Json Signatures(const std::vector<vbf::SignatureVerdict>& verdicts, bool keysGiven) {
    Json list = Json::array();
    for (const vbf::SignatureVerdict& verdict : verdicts) {
        // Precedence: unreadable hex comes first, then "not_checked" when no keys were given.
        // After that, "ok" if some key verified the signature (by is set), else "bad". For
        // example, a readable signature with keys given and no verifying key gives "bad".
        const char* said = !verdict.readable ? "not_hexadecimal" : !keysGiven ? "not_checked" : verdict.by ? "ok" : "bad";
        list.push_back({{"statement", verdict.statement},
                        {"verdict", said},
                        {"key", verdict.by ? Json(verdict.by->name) : Json()}});
    }
    return list;
}

// Streams the document piece by piece instead of building it whole, so each member is written as
// soon as it is known. files_, fileOpen_ and blocks_ keep commas and brackets balanced whatever
// order the calls come in.
class JsonWriter : public InfoWriter {
public:
    // Opens the document; only RunEnds closes it.
    explicit JsonWriter(std::ostream& out) : out_(out) { out_ << "{\"files\": ["; }

    // May come with or without FileStarts before it. It opens the file's object if needed and ends
    // any list of blocks before the error member closes the object.
    void Failed(const std::string& file, const std::string& why) override {
        if (!fileOpen_) FileStarts(file);
        CloseBlocks();
        Member("error", why);
        CloseFile();
    }

    void FileStarts(const std::string& file) override {
        if (fileOpen_) CloseFile();  // cut short where nothing said why
        // files_ counts the objects written: the first is preceded only by a newline, each later
        // one by a comma.
        out_ << (files_++ == 0 ? "\n" : ",\n") << "{" << Dump("file") << ": " << Dump(file);
        fileOpen_ = true;
        blocks_ = Blocks::None;
    }

    void Header(const std::vector<vbf::HeaderStatement>& statements, const std::vector<std::string>& warnings,
                const vbf::DataFormat* format) override {
        Json list = Json::array();
        for (const vbf::HeaderStatement& statement : statements) {
            list.push_back({{"name", statement.name}, {"value", statement.value}});
        }
        Member("statements", list);
        Member("warnings", warnings);
        Member("data_format", format ? Json{{"written", format->written},
                                            {"identifier", format->identifier},
                                            {"compression", CompressionName(format->compression)}}
                                     : Json());
    }

    void Block(const vbf::BlockInFile& block, std::uint64_t decodedLength, const vbf::TrailerCheck& trailer) override {
        // The first block opens the "blocks" array and each later one adds a comma; every block is
        // one line from Dump.
        out_ << (blocks_ == Blocks::None ? ",\n \"blocks\": [\n  " : ",\n  ");
        blocks_ = Blocks::Open;
        out_ << Dump({{"block", BlockNumber(block.index)},
                      {"file_offset", block.fileOffset},
                      {"address", block.address},
                      {"image_offset", vbf::ImageOffset(block.address)},
                      {"length", block.length},
                      {"decoded_length", decodedLength},
                      {"trailer", trailer.Whole() ? Json(trailer.stored) : Json()},
                      {"computed", trailer.computed},
                      {"verdict", TrailerVerdict(trailer)}});
    }

    // The list of blocks is closed first, so in each file object the blocks always come before the
    // findings.
    void FileEnds(const FileFindings& found) override {
        CloseBlocks();
        Member("file_checksum", found.fileChecksum ? FileChecksum(*found.fileChecksum) : Json());
        // Without trailing bytes the count is 0, not null.
        Member("trailing_bytes", found.trailingBytes ? found.trailingBytes->count : 0);
        Json overlaps = Json::array();
        for (const OverlapFound& overlap : found.overlaps) {
            overlaps.push_back({{"block", overlap.blocks ? Json(overlap.blocks->block) : Json()},
                                {"earlier", overlap.blocks ? Json(overlap.blocks->earlier) : Json()},
                                {"in_image_only", overlap.inImageOnly},
                                {"text", overlap.worded}});
        }
        Member("overlaps", overlaps);
        // high is null whenever low is, since high stays 0 when no block had data.
        Member("image", found.image ? Json{{"length", found.image->length},
                                           {"low", OrNull(found.image->low)},
                                           {"high", found.image->low ? Json(found.image->high) : Json()}}
                                    : Json());
        Member("verification", found.verification ? Verification(*found.verification) : Json());
        Member("signatures", Signatures(found.signatures, found.keysGiven));
        Member("refusal", OrNull(found.refusal));
        // converts is true exactly when no refusal was found.
        Member("converts", !found.refusal);
        CloseFile();
    }

    void RunEnds() override {
        if (fileOpen_) CloseFile();
        // With no file written, the output is {"files": []}.
        out_ << (files_ == 0 ? "]}\n" : "\n]}\n");
    }

private:
    // Each member starts with a comma, which works because FileStarts always writes the "file"
    // member first.
    void Member(const char* name, const Json& value) { out_ << ",\n " << Dump(name) << ": " << Dump(value); }

    // Ends the blocks' list, once; writes an empty one when no block came.
    void CloseBlocks() {
        // None writes an empty list, Open closes the array's bracket, Closed writes nothing, so a
        // second call adds nothing.
        if (blocks_ == Blocks::None) out_ << ",\n \"blocks\": []";
        if (blocks_ == Blocks::Open) out_ << "\n ]";
        blocks_ = Blocks::Closed;
    }

    // Leaves the object closed, so that a later FileStarts or RunEnds does not close it again.
    void CloseFile() {
        CloseBlocks();
        out_ << "}";
        fileOpen_ = false;
    }

    std::ostream& out_;
    std::size_t files_ = 0;
    bool fileOpen_ = false;
    enum class Blocks { None, Open, Closed } blocks_ = Blocks::None;  // the file's list of blocks
};

}  // namespace

std::unique_ptr<InfoWriter> MakeJsonWriter(std::ostream& out) { return std::make_unique<JsonWriter>(out); }
