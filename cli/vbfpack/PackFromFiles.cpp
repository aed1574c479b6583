#include "cli/vbfpack/PackFromFiles.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

#include "cli/common/CheckWords.h"
#include "cli/common/CommonWords.h"
#include "cli/vbfpack/InputFiles.h"
#include "cli/vbfpack/VbfpackWords.h"
#include "cli/vbfpack/Writing.h"
#include "vbf/format/Container.h"
#include "vbf/check/Findings.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/format/HeaderFields.h"
#include "vbf/format/Verification.h"
#include "vbf/platform/FileIdentity.h"
#include "vbf/readers/TextRecordReader.h"

namespace fs = std::filesystem;

namespace {

// Data at an address, and the file it came from.
struct Piece {
    std::string source;
    vbf::BlockToPack data;
    // A run of the --from file of this number (from 1), which joins that file's runs next to
    // it; 0 for a --block file.
    std::size_t run = 0;
};

std::uint64_t EndOf(std::uint32_t address, std::size_t size) { return address + std::uint64_t{size}; }
std::uint64_t EndOf(const vbf::BlockToPack& block) { return EndOf(block.address, block.data.size()); }

// Hands on each block of a container, decoded, whole.
class CollectedBlocks : public vbf::BlockHandler {
public:
    explicit CollectedBlocks(std::vector<vbf::BlockToPack>& blocks) : blocks_(blocks) {}

    void BlockStarts(const vbf::BlockInFile& block) override { blocks_.push_back({block.address, {}}); }
    vbf::Status Data(const vbf::BlockInFile&, std::uint64_t, const unsigned char* data, std::size_t length) override {
        blocks_.back().data.insert(blocks_.back().data.end(), data, data + length);
        return vbf::Status::Ok;
    }

private:
    std::vector<vbf::BlockToPack>& blocks_;
};

// The decoded blocks of a container whose every check holds, but for its own verification
// table, which is of its blocks and not data; none otherwise (said).
std::optional<std::vector<vbf::BlockToPack>> ReadContainerBlocks(const Reporter& reporter, const std::string& file,
                                                                 const std::vector<unsigned char>& bytes) {
    std::vector<vbf::BlockToPack> blocks;
    CollectedBlocks collected(blocks);
    vbf::ReadOptions reading;
    reading.headerEnd = vbf::HeaderEnd::BracesClose;
    reading.verifiesTable = true;
    const vbf::ContainerRead read = vbf::ReadContainer({bytes.data(), bytes.size()}, collected, reading);
    if (const std::optional<std::string> refusal = ReadingRefusal(read)) {
        reporter.Complain(file, *refusal);
        return std::nullopt;
    }
    const std::vector<vbf::Finding> findings = vbf::FindingsOf(read);
    for (const vbf::Finding& finding : findings) reporter.Complain(file, FindingSaid(finding));
    if (vbf::FirstRefusal(findings, vbf::Rule::Repacking)) {
        reporter.Complain(file, NotPacked(kChecksDoNotHold));
        return std::nullopt;
    }
    if (read.verification && read.verification->tableBlock) {
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(*read.verification->tableBlock));
    }
    return blocks;
}

// The data of a --from file: its records' or its blocks' data, as it comes; none when it is none
// of those formats or does not read whole (said).
std::optional<std::vector<vbf::BlockToPack>> ReadFrom(const Reporter& reporter, const std::string& file) {
    // A file or a pipe is read whole, and a device may never end (/dev/zero).
    std::error_code unknown;
    const fs::file_type type = fs::status(fs::u8path(file), unknown).type();
    if (type == fs::file_type::character || type == fs::file_type::block) {
        reporter.Complain(file, kFromDevice);
        return std::nullopt;
    }
    const std::optional<std::vector<unsigned char>> bytes = ReadWholeFile(reporter, file, fs::u8path(file));
    if (!bytes) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const std::optional<vbf::RecordFormat> format = vbf::RecordFormatOf(text);
    if (!format) {
        if (vbf::HeaderHasSignature(bytes->data(), std::min<std::uint64_t>(bytes->size(), vbf::kLongestHeader))) {
            return ReadContainerBlocks(reporter, file, *bytes);
        }
        reporter.Complain(file, kNotRecordsNorVbf);
        return std::nullopt;
    }
    vbf::RecordsRead read = *format == vbf::RecordFormat::IntelHex ? vbf::ReadIntelHex(text) : vbf::ReadSRecords(text);
    if (read.problem != vbf::RecordProblem::None) {
        reporter.Complain(file, RecordRefusal(*format, read.problem, read.line));
        return std::nullopt;
    }
    std::vector<vbf::BlockToPack> data;
    for (vbf::RecordData& record : read.data) data.push_back({record.address, std::move(record.bytes)});
    return data;
}

// Every piece of data given, in address order; none when a file cannot be read, or data runs
// past the top (said).
std::optional<std::vector<Piece>> ReadPieces(const Reporter& reporter, const PackOptions& options) {
    std::vector<Piece> pieces;
    for (const BlockArgument& block : options.blocks) {
        std::optional<std::vector<unsigned char>> data =
            ReadBlockFile(reporter, block.file, fs::u8path(block.file), "its data", block.address);
        if (!data) return std::nullopt;
        pieces.push_back({block.file, {block.address, std::move(*data)}, 0});
    }
    for (std::size_t i = 0; i < options.from.size(); ++i) {
        std::optional<std::vector<vbf::BlockToPack>> data = ReadFrom(reporter, options.from[i]);
        if (!data) return std::nullopt;
        for (vbf::BlockToPack& run : *data) {
            if (!run.data.empty()) pieces.push_back({options.from[i], std::move(run), i + 1});
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.data.address < b.data.address; });
    return pieces;
}

// The blocks of `pieces` (in address order): a --block file each, and the runs of each --from
// file joined where they touch or lie closer than the join gap, the gap filled. None when two
// pieces overlap (said).
std::optional<std::vector<Piece>> Join(const Reporter& reporter, std::vector<Piece> pieces,
                                       const PackOptions& options) {
    std::vector<Piece> blocks;
    for (Piece& piece : pieces) {
        Piece* const last = blocks.empty() ? nullptr : &blocks.back();
        if (last && piece.data.address < EndOf(last->data)) {
            reporter.Complain(piece.source, DataGivenTwice(last->source, piece.source, piece.data.address));
            return std::nullopt;
        }
        const std::uint64_t gap = last ? piece.data.address - EndOf(last->data) : 0;
        if (last && piece.run != 0 && last->run == piece.run && (gap == 0 || gap < options.joinGap)) {
            std::vector<unsigned char>& data = last->data.data;
            data.resize(piece.data.address - last->data.address, options.fill);
            data.insert(data.end(), piece.data.data.begin(), piece.data.data.end());
            continue;
        }
        blocks.push_back(std::move(piece));
    }
    return blocks;
}

// Adds the block of the verification table, last, where the header names one: made from the
// others, never from data given. False when it would lie over data or past the top (said).
bool PlaceTable(const Reporter& reporter, const std::string& header, const std::string& who,
                std::vector<Piece>& blocks) {
    const std::optional<vbf::VerificationStatements> said = vbf::ReadVerificationStatements(vbf::HeaderStatements(vbf::ReadStatements(header)));
    if (!said || !said->address) return true;  // packing refuses a start that is no number
    const std::uint32_t start = *said->address;
    const std::uint64_t end = start + vbf::kTableHeadSize + std::uint64_t{vbf::kTableEntrySize} * blocks.size();
    if (end > std::uint64_t{1} << 32) {
        reporter.Complain(who, TablePastTheTop(start));
        return false;
    }
    for (const Piece& block : blocks) {
        if (block.data.address < end && start < std::max(EndOf(block.data), block.data.address + std::uint64_t{1})) {
            reporter.Complain(who, TableOverData(start, block.source));
            return false;
        }
    }
    blocks.push_back({who, {start, {}}, 0});
    return true;
}

// The output, unless it is one of the inputs.
bool OutputIsNoInput(const Reporter& reporter, const PackOptions& options, const std::string& output) {
    if (output == kToStandardOutput) return true;
    std::vector<std::string> inputs = {*options.header};
    for (const BlockArgument& block : options.blocks) inputs.push_back(block.file);
    inputs.insert(inputs.end(), options.from.begin(), options.from.end());
    if (options.privateKey) inputs.push_back(*options.privateKey);
    for (const std::string& input : inputs) {
        if (vbf::IsSameFile(fs::u8path(output), fs::u8path(input))) {
            reporter.Complain(input, OutputIsInput(output, kChooseAnotherPackOutput));
            return false;
        }
    }
    return true;
}

}  // namespace

bool PackFromFiles(const Reporter& reporter, const PackOptions& options, const vbf::PrivateKey* key) {
    const std::string& headerFile = *options.header;
    const std::string& output = *options.output;
    std::optional<std::string> text = ReadHeaderFile(reporter, headerFile, fs::u8path(headerFile), "the header");
    if (!text) return false;
    std::optional<std::string> header = WithSets(reporter, options, headerFile, "", std::move(*text));
    std::optional<std::vector<Piece>> pieces = ReadPieces(reporter, options);
    if (!header || !pieces) return false;
    std::optional<std::vector<Piece>> blocks = Join(reporter, std::move(*pieces), options);
    if (!blocks) return false;
    if (blocks->empty()) {
        reporter.Complain(headerFile, NotPacked(kNoDataGiven));
        return false;
    }
    if (!PlaceTable(reporter, *header, headerFile, *blocks) || !OutputIsNoInput(reporter, options, output)) {
        return false;
    }
    std::vector<vbf::BlockToPack> data;
    for (Piece& block : *blocks) data.push_back(std::move(block.data));
    return PackAndWrite(reporter, options, key, headerFile, "", std::move(*header), std::move(data), output);
}
