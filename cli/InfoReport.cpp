/*
 * ReportInfo opens the input and streams it once through InfoPrinter, which prints the header's
 * statements and a row per block as they pass. Two PlacingHandlers fed the same data track whether
 * blocks overlap at their real addresses or under the image rule. After the read comes the file
 * checksum, any trailing bytes, and the overlaps. These come from the kept extents for an input
 * read once, or from a second read of the file. The image span, verification and signature
 * reports, and a refusal line follow. The title is printed at most once, by whichever of
 * HeaderEnds or ReportInfo calls Start first.
 */
#include "cli/InfoReport.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

#include "vbf/format/ContainerReader.h"
#include "vbf/platform/FileSystem.h"
#include "vbf/format/HeaderFields.h"
#include "cli/Messages.h"
#include "cli/Outputs.h"
#include "vbf/writers/PlacingHandler.h"

namespace {

const char* TrailerVerdict(const vbf::TrailerCheck& trailer) {
    // Checked in this order: no trailer bytes at all, a trailer cut short, then the stored value
    // against the computed one.
    if (trailer.trailerLength == 0) return kTrailerMissing;
    if (!trailer.Whole()) return kTrailerCut;
    return trailer.Fails() ? kVerdictMismatch : kVerdictOk;
}

// The header and the blocks, printed as they pass, and what the blocks make.
class InfoPrinter : public vbf::BlockHandler {
public:
    // `title`: what comes before the rest, once. `extents`: see vbf::PlacingHandler.
    InfoPrinter(std::ostream& out, std::string title, std::deque<vbf::Extent>* extents)
        : out_(out), title_(std::move(title)), places_(/*realAddresses=*/true, extents),
          imagePlaces_(/*realAddresses=*/false) {}

    // Safe to call again: ReportInfo calls it after the read, so the title appears even for an
    // input whose header was never reached.
    void Start() {
        if (!started_) {
            out_ << title_;
            started_ = true;
        }
    }
    bool Started() const { return started_; }

    // Statements are printed with control characters escaped.
    void HeaderEnds(std::string_view header, const vbf::DataFormat* format) override {
        Start();
        for (const vbf::HeaderStatement& statement : vbf::ReadStatements(header)) {
            out_ << "  " << EscapeControls(statement.name) << " = " << EscapeControls(statement.value) << '\n';
        }
        for (const std::string& repeated : RepeatedStatements(header)) {
            out_ << "  " << Warning(EscapeControls(repeated)) << '\n';
        }
        // compressed_ is set only for a format read without error, so an unusable format gets no
        // decoded column.
        if (format && format->status == vbf::Status::Ok) {
            out_ << "  " << DataFormatLine(EscapeControls(format->written), format->compression) << '\n';
            compressed_ = format->compression != vbf::Compression::Stored;
        }
    }

    // Reset per block, since Data adds each piece's length.
    void BlockStarts(const vbf::BlockInFile&) override { decodedLength_ = 0; }

    vbf::Status Data(const vbf::BlockInFile& block, std::uint64_t position, const unsigned char* data,
                     std::size_t length) override {
        decodedLength_ += length;
        // Both handlers see every piece: one at the stored addresses, the other under the image
        // rule.
        places_.Data(block, position, data, length);
        imagePlaces_.Data(block, position, data, length);
        return vbf::Status::Ok;
    }

    vbf::Status BlockEnds(const vbf::BlockInFile& block, const vbf::TrailerCheck& trailer) override {
        // The heading goes out just before the first row; compressed_ is already settled then,
        // because the header ends before any block.
        if (rows_++ == 0) {
            PrintColumns();
        }
        out_ << "  " << std::setw(5) << rows_ << "  " << Hex(block.fileOffset, 8) << "   " << Hex(block.address, 8)
             << "  " << std::left << std::setw(12) << Hex(vbf::ImageOffset(block.address), 8) << std::right
             << "  " << std::setw(10) << block.length;
        if (compressed_) out_ << "  " << std::setw(10) << decodedLength_;
        // The stored trailer is shown only when whole, "-" otherwise; the computed one always.
        out_ << "  " << std::left << std::setw(7) << (trailer.Whole() ? Hex(trailer.stored, 4) : "-") << "  "
             << std::setw(8) << Hex(trailer.computed, 4) << std::right << "  " << TrailerVerdict(trailer) << '\n';
        // The image reaches as far as any block's decoded data does: a block at image offset 0x100
        // with 0x20 bytes makes it at least 0x120.
        imageLength_ = std::max(imageLength_, vbf::ImageOffset(block.address) + decodedLength_);
        // Empty blocks leave the span alone; high_ is inclusive, so 0x10 bytes at 0x1000 give
        // 0x100F.
        if (decodedLength_ > 0) {
            low_ = std::min<std::uint64_t>(low_, block.address);
            high_ = std::max<std::uint64_t>(high_, block.address + decodedLength_ - 1);
        }
        return vbf::Status::Ok;
    }

    // The image's length and the stored addresses that blocks fill, before the image drops
    // their top byte; nothing when no block was shown.
    void PrintImage() const {
        if (rows_ == 0) {
            return;
        }
        // low_ still at its start value means no block had data.
        out_ << "  " << (low_ == UINT64_MAX ? ImageWithoutData(imageLength_) : ImageSpanning(imageLength_, low_, high_))
             << '\n';
    }

    // Whether blocks overlap at their addresses, or in the image alone.
    bool Overlapping() const { return !places_.Shape().InOrderApart() || !imagePlaces_.Shape().InOrderApart(); }

private:
    // The heading of the blocks' table.
    void PrintColumns() const {
        // Spacing matches the widths used by each row in BlockEnds.
        out_ << "  " << kColumnBlock << "  " << kColumnFileOffset << "  " << kColumnAddress << "     "
             << kColumnImageOffset << "      " << kColumnLength;
        if (compressed_) out_ << "     " << kColumnDecoded;
        out_ << "  " << kColumnTrailer << "  " << kColumnComputed << '\n';
    }

    std::ostream& out_;
    const std::string title_;
    vbf::PlacingHandler places_;
    vbf::PlacingHandler imagePlaces_;
    bool started_ = false;
    bool compressed_ = false;
    std::size_t rows_ = 0;
    std::uint64_t decodedLength_ = 0;  // of the block passing
    std::uint64_t imageLength_ = 0;
    std::uint64_t low_ = UINT64_MAX;  // the lowest address of a block with data
    std::uint64_t high_ = 0;          // and the highest address with data
};

// The overlaps at the blocks' addresses, where every format but split has the later block
// win, then those that only the image's 16 MiB rule makes.
void PrintOverlaps(std::ostream& out, const std::optional<std::vector<vbf::DataBlock>>& blocks) {
    // Without the blocks, their overlap is reported but no block named.
    if (!blocks) {
        out << "  " << OverlapLine(UnnamedOverlaps()) << '\n';
        return;
    }
    const std::vector<vbf::Overlap> atAddresses = OverlapsOf(*blocks, /*inImage=*/false);
    for (const vbf::Overlap& overlap : atAddresses) {
        out << "  " << OverlapLine(DescribeOverlap(*blocks, overlap, /*inImage=*/false)) << '\n';
    }
    // Two overlaps are the same when they pair the same blocks, whatever the bytes they share.
    const auto same = [](const vbf::Overlap& a, const vbf::Overlap& b) {
        return a.block == b.block && a.earlier == b.earlier;
    };
    // Image overlaps already reported at the addresses are skipped, so only those the 16 MiB rule
    // adds appear here.
    for (const vbf::Overlap& overlap : OverlapsOf(*blocks, /*inImage=*/true)) {
        if (std::none_of(atAddresses.begin(), atAddresses.end(), [&](const vbf::Overlap& o) { return same(o, overlap); })) {
            out << "  " << ImageOverlapLine(DescribeOverlap(*blocks, overlap, /*inImage=*/true)) << '\n';
        }
    }
}

}  // namespace

InfoOutcome ReportInfo(std::ostream& out, const std::string& file, const std::string& separator,
                       const vbf::ReadOptions& reading, const std::vector<NamedKey>& keys) {
    // "-" is standard input, which is never opened.
    const bool standardInput = file == "-";
    const std::filesystem::path path = std::filesystem::u8path(file);
    std::error_code error;
    const vbf::platform::OpenedFile opened(standardInput ? nullptr : vbf::platform::OpenForReading(path, error));
    if (!standardInput && !opened) {
        Complain(file, OpenRefusal(error));
        return {};
    }
    // Binary mode so that line-end bytes reach the reader unchanged.
    std::FILE* const input = standardInput ? stdin : opened.get();
    vbf::platform::SetBinaryMode(input);
    // Standard input, a named pipe, <(...), a device: read once, so the blocks' places are kept
    // to name overlapping blocks.
    const bool once = standardInput || !std::filesystem::is_regular_file(path, error);
    std::deque<vbf::Extent> extents;
    // Extents are kept only for inputs that cannot be read again.
    InfoPrinter printer(out, separator + EscapeControls(file) + "\n", once ? &extents : nullptr);
    const vbf::ContainerRead stream = vbf::ReadContainer(input, printer, reading);
    const std::optional<std::string> refusal = ReadingRefusal(stream);
    // Nothing printed yet and the read failed or found nothing: the complaint replaces the report,
    // and printed stays false.
    if (!printer.Started() && (stream.status == vbf::Status::ReadFailed || stream.status == vbf::Status::EmptyFile)) {
        Complain(file, *refusal);
        return {};
    }
    printer.Start();
    // The file checksum line is left out when the file is refused.
    if (stream.fileChecksum && !refusal) {
        out << "  " << FileChecksumLine(*stream.fileChecksum) << '\n';
    }
    if (stream.trailingBytes > 0) {
        out << "  " << Warning(TrailingBytes(stream.trailingBytes)) << '\n';
    }
    if (printer.Overlapping()) {
        // Overlaps are looked for only when a handler saw blocks out of order.
        PrintOverlaps(out, once ? vbf::AllBlocks(extents, stream.blocks) : vbf::BlocksOf(input, stream, reading));
    }
    printer.PrintImage();
    if (stream.verification) {
        for (const std::string& line : VerificationReport(*stream.verification)) {
            out << "  " << EscapeControls(line) << '\n';
        }
    }
    const std::vector<SignatureVerdict> signatures = CheckSignatures(stream, keys);
    // The signature report appears when the file has a verification table or keys were given.
    if (stream.verification || !keys.empty()) {
        for (const std::string& line : SignatureReport(signatures, !keys.empty())) {
            out << "  " << EscapeControls(line) << '\n';
        }
    }
    // With no keys, signatures do not hold the file back.
    const bool signed_ = keys.empty() || AnyVerifies(signatures);
    // A refusal ends the report: printed but not convertible, and no checksum verdict is shown.
    if (refusal) {
        out << "  " << Refused(EscapeControls(*refusal)) << '\n';
        return {true, false};
    }
    const bool matches = ChecksumMismatches(stream.trailerProblems, stream.fileChecksum).empty();
    const auto uncheckable = stream.fileChecksum ? UncheckableFileChecksum(*stream.fileChecksum) : std::nullopt;
    const bool tableHolds = !stream.verification || stream.verification->Holds();
    // Only the first failing reason in this order is printed, though each one makes converts
    // false.
    if (!matches) {
        out << "  " << Refused(ConvertsAnyway(kChecksumDiffers)) << '\n';
    } else if (uncheckable) {
        out << "  " << Refused(ConvertsAnyway(EscapeControls(*uncheckable))) << '\n';
    } else if (!tableHolds) {
        out << "  " << Refused(ConvertsAnyway(kDataMismatchesTable)) << '\n';
    } else if (!signed_) {
        out << "  " << Refused(ConvertsAnyway(kNoSignatureVerifies)) << '\n';
    }
    return {true, matches && !uncheckable && tableHolds && signed_};
}
