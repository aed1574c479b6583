#include "cli/vbf2bin/InfoReport.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "vbf/format/HeaderFields.h"
#include "vbf/platform/FileSystem.h"
#include "cli/common/CheckWords.h"
#include "cli/common/CommonWords.h"
#include "cli/vbf2bin/Vbf2binWords.h"
#include "cli/vbf2bin/Outputs.h"
#include "vbf/handlers/DataShape.h"

namespace {

// The header and the blocks, handed to the writer as they pass, and what the blocks make.
class InfoGatherer : public vbf::BlockHandler {
public:
    // `extents`: see vbf::ShapeWatcher.
    InfoGatherer(InfoWriter& writer, std::string file, std::deque<vbf::Extent>* extents)
        : writer_(writer), file_(std::move(file)), places_(/*realAddresses=*/true, extents),
          imagePlaces_(/*realAddresses=*/false) {}

    // The file's report starts, once.
    void Start() {
        if (!started_) {
            writer_.FileStarts(file_);
            started_ = true;
        }
    }
    bool Started() const { return started_; }

    void HeaderEnds(std::string_view, const vbf::HeaderStatements& statements, const vbf::DataFormat* format) override {
        Start();
        const bool known = format && format->status == vbf::Status::Ok;
        std::vector<std::string> warnings;
        for (const vbf::Finding& repeated : vbf::RepeatedStatements(statements)) warnings.push_back(Describe(repeated));
        writer_.Header(statements.All(), warnings, known ? format : nullptr);
    }

    void BlockStarts(const vbf::BlockInFile&) override { decodedLength_ = 0; }

    vbf::Status Data(const vbf::BlockInFile& block, std::uint64_t position, const unsigned char* data,
                     std::size_t length) override {
        decodedLength_ += length;
        places_.Data(block, position, data, length);
        imagePlaces_.Data(block, position, data, length);
        return vbf::Status::Ok;
    }

    vbf::Status BlockEnds(const vbf::BlockInFile& block, const vbf::TrailerCheck& trailer) override {
        writer_.Block(block, decodedLength_, trailer);
        ImageFound& image = image_ ? *image_ : image_.emplace();
        image.length = std::max(image.length, vbf::ImageOffset(block.address) + decodedLength_);
        if (decodedLength_ > 0) {
            image.low = std::min<std::uint64_t>(image.low.value_or(UINT64_MAX), block.address);
            image.high = std::max<std::uint64_t>(image.high, block.address + decodedLength_ - 1);
        }
        return vbf::Status::Ok;
    }

    // The image's length and the stored addresses that blocks fill, before the image drops
    // their top byte; none when no block was read.
    const std::optional<ImageFound>& Image() const { return image_; }

    // Whether blocks overlap at their addresses, or in the image alone.
    bool Overlapping() const { return !places_.Shape().InOrderApart() || !imagePlaces_.Shape().InOrderApart(); }

private:
    InfoWriter& writer_;
    const std::string file_;
    vbf::ShapeWatcher places_;
    vbf::ShapeWatcher imagePlaces_;
    bool started_ = false;
    std::uint64_t decodedLength_ = 0;  // of the block passing
    std::optional<ImageFound> image_;
};

// The overlaps at the blocks' addresses, where every format but split has the later block
// win, then those that only the image's 16 MiB rule makes.
std::vector<OverlapFound> FindOverlaps(const std::optional<std::vector<vbf::DataBlock>>& blocks) {
    if (!blocks) {
        return {{std::nullopt, false, UnnamedOverlaps()}};
    }
    std::vector<OverlapFound> found;
    const std::vector<vbf::Overlap> atAddresses = OverlapsOf(*blocks, /*inImage=*/false);
    for (const vbf::Overlap& overlap : atAddresses) {
        found.push_back({overlap, false, DescribeOverlap(*blocks, overlap, /*inImage=*/false)});
    }
    const auto same = [](const vbf::Overlap& a, const vbf::Overlap& b) {
        return a.block == b.block && a.earlier == b.earlier;
    };
    for (const vbf::Overlap& overlap : OverlapsOf(*blocks, /*inImage=*/true)) {
        if (std::none_of(atAddresses.begin(), atAddresses.end(), [&](const vbf::Overlap& o) { return same(o, overlap); })) {
            found.push_back({overlap, true, DescribeOverlap(*blocks, overlap, /*inImage=*/true)});
        }
    }
    return found;
}

// Why a file read through would not convert, by the conversion's rule, from what its checks
// and its signatures' found; none when it would.
std::optional<std::string> CheckRefusal(std::vector<vbf::Finding> findings, const std::vector<vbf::Finding>& bySignatures) {
    findings.insert(findings.end(), bySignatures.begin(), bySignatures.end());
    const vbf::Finding* refusal = vbf::FirstRefusal(findings, vbf::Rule::Conversion);
    return refusal ? std::optional<std::string>(WouldNotConvert(*refusal)) : std::nullopt;
}

}  // namespace

InfoOutcome ReportInfo(const Reporter& reporter, InfoWriter& writer, const std::string& file,
                       const vbf::ReadOptions& options, const std::vector<vbf::NamedKey>& keys) {
    const bool standardInput = file == "-";
    const std::filesystem::path path = std::filesystem::u8path(file);
    std::error_code error;
    const vbf::platform::OpenedFile opened(standardInput ? nullptr : vbf::platform::OpenForReading(path, error));
    const auto unreadable = [&](const std::string& why) {
        reporter.Complain(file, why);
        writer.Failed(file, why);
        return InfoOutcome{};
    };
    if (!standardInput && !opened) {
        return unreadable(OpenRefusal(error));
    }
    std::FILE* const input = standardInput ? stdin : opened.get();
    vbf::platform::SetBinaryMode(input);
    // Standard input, a named pipe, <(...), a device: read once, so the blocks' places are kept
    // to name overlapping blocks.
    const bool once = standardInput || !std::filesystem::is_regular_file(path, error);
    std::deque<vbf::Extent> extents;
    InfoGatherer gatherer(writer, file, once ? &extents : nullptr);
    const vbf::ContainerRead reading = vbf::ReadContainer(input, gatherer, options);
    const std::optional<std::string> readingRefusal = ReadingRefusal(reading);
    if (!gatherer.Started() && (reading.status == vbf::Status::ReadFailed || reading.status == vbf::Status::EmptyFile)) {
        return unreadable(*readingRefusal);
    }
    gatherer.Start();
    FileFindings found;
    if (reading.fileChecksum && !readingRefusal) found.fileChecksum = reading.fileChecksum;
    const std::vector<vbf::Finding> findings = vbf::FindingsOf(reading);
    for (const vbf::Finding& finding : findings) {
        if (finding.kind == vbf::FindingKind::TrailingBytes) found.trailingBytes = finding;
    }
    if (gatherer.Overlapping()) {
        found.overlaps = FindOverlaps(once ? vbf::AllBlocks(extents, reading.blocks) : vbf::BlocksOf(input, reading, options));
    }
    found.image = gatherer.Image();
    if (reading.verification) found.verification = &*reading.verification;
    found.signatures = vbf::CheckSignatures(reading, keys);
    found.keysGiven = !keys.empty();
    found.refusal = readingRefusal ? readingRefusal
                                   : CheckRefusal(findings, vbf::SignatureFindings(reading, found.signatures, found.keysGiven));
    writer.FileEnds(found);
    return {true, !found.refusal};
}
