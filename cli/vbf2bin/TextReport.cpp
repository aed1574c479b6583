// The --info report as text: a report for each file, a blank line between them, the blocks
// as a table.
#include <iomanip>
#include <ostream>

#include "cli/vbf2bin/InfoWriters.h"
#include "cli/common/CheckWords.h"
#include "cli/common/Reporter.h"
#include "cli/vbf2bin/Vbf2binWords.h"

namespace {

// A trailer of length 0 is missing; only a whole trailer is compared, so a cut one is never called
// a mismatch.
const char* TrailerVerdict(const vbf::TrailerCheck& trailer) {
    if (trailer.trailerLength == 0) return kTrailerMissing;
    if (!trailer.Whole()) return kTrailerCut;
    return trailer.Fails() ? kVerdictMismatch : kVerdictOk;
}

// Writes the report as the calls arrive. compressed_ is set by Header and read by Block and
// PrintColumns, so Header must come before a file's first Block for the decoded column to show in
// the heading and the rows alike.
class TextWriter : public InfoWriter {
public:
    explicit TextWriter(std::ostream& out) : out_(out) {}

    void Failed(const std::string&, const std::string&) override {}  // stderr says it

    void FileStarts(const std::string& file) override {
        // Post-increment: the first file gets no blank line before it, and every later one does.
        if (reports_++ > 0) out_ << '\n';
        out_ << EscapeControls(file) << '\n';
        compressed_ = false;
        // Reset per file, so each file's table gets its own heading and numbers its rows from 1.
        rows_ = 0;
    }

    void Header(const std::vector<vbf::HeaderStatement>& statements, const std::vector<std::string>& warnings,
                const vbf::DataFormat* format) override {
        for (const vbf::HeaderStatement& statement : statements) {
            Line(EscapeControls(statement.name) + " = " + EscapeControls(statement.value));
        }
        for (const std::string& warning : warnings) Line(Warning(EscapeControls(warning)));
        if (format) {
            Line(DataFormatLine(EscapeControls(format->written), format->compression));
            compressed_ = format->compression != vbf::Compression::Stored;
        }
    }

    void Block(const vbf::BlockInFile& block, std::uint64_t decodedLength, const vbf::TrailerCheck& trailer) override {
        // rows_ is 0 only before the first row, which therefore prints the heading; after the
        // increment it holds this row's number, 1 for the first.
        if (rows_++ == 0) PrintColumns();
        out_ << "  " << std::setw(5) << rows_ << "  " << Hex(block.fileOffset, 8) << "   " << Hex(block.address, 8)
             << "  " << std::left << std::setw(12) << Hex(vbf::ImageOffset(block.address), 8) << std::right
             << "  " << std::setw(10) << block.length;
        if (compressed_) out_ << "  " << std::setw(10) << decodedLength;
        // A stored value exists only in a whole trailer, otherwise "-"; the std::right afterwards
        // restores the default alignment for the next row.
        out_ << "  " << std::left << std::setw(7) << (trailer.Whole() ? Hex(trailer.stored, 4) : "-") << "  "
             << std::setw(8) << Hex(trailer.computed, 4) << std::right << "  " << TrailerVerdict(trailer) << '\n';
    }

    void FileEnds(const FileFindings& found) override {
        if (found.fileChecksum) Line(FileChecksumLine(*found.fileChecksum));
        if (found.trailingBytes) Line(Warning(Describe(*found.trailingBytes)));
        for (const OverlapFound& overlap : found.overlaps) {
            Line(overlap.inImageOnly ? ImageOverlapLine(overlap.worded) : OverlapLine(overlap.worded));
        }
        if (found.image) {
            const ImageFound& image = *found.image;
            Line(image.low ? ImageSpanning(image.length, *image.low, image.high) : ImageWithoutData(image.length));
        }
        if (found.verification) {
            for (const std::string& line : VerificationReport(*found.verification)) Line(EscapeControls(line));
        }
        // Signature lines come whenever a verification check was made or keys were given, so "not
        // present" is said only in those cases.
        if (found.verification || found.keysGiven) {
            for (const std::string& line : SignatureReport(found.signatures, found.keysGiven)) {
                Line(EscapeControls(line));
            }
        }
        if (found.refusal) Line(Refused(EscapeControls(*found.refusal)));
    }

    void RunEnds() override {}

private:
    void Line(const std::string& text) { out_ << "  " << text << '\n'; }

    // The heading of the blocks' table.
    void PrintColumns() const {
        out_ << "  " << kColumnBlock << "  " << kColumnFileOffset << "  " << kColumnAddress << "     "
             << kColumnImageOffset << "      " << kColumnLength;
        if (compressed_) out_ << "     " << kColumnDecoded;
        out_ << "  " << kColumnTrailer << "  " << kColumnComputed << '\n';
    }

    std::ostream& out_;
    std::size_t reports_ = 0;
    // Whether this file's data is compressed, which adds the decoded-length column.
    bool compressed_ = false;
    std::size_t rows_ = 0;
};

}  // namespace

// The caller owns the writer, which keeps a reference to out, so out must outlive it.
std::unique_ptr<InfoWriter> MakeTextWriter(std::ostream& out) { return std::make_unique<TextWriter>(out); }
