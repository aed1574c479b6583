/*
 * Converts each input file of a run, choosing between a one-pass route that streams the container
 * straight into a positioned output image and a route that loads, decodes and places the whole
 * input in memory before writing one or more outputs. Both routes first report refusals and
 * checksum problems, then warn of overlapping blocks, then refuse an output that is the input
 * itself or was already written earlier in the run, and only then write. Made records each
 * output's identity in `written_`, which ForbiddenOutput consults for the files that follow.
 */
#include "Conversion.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include "FileSystem.h"
#include "ImageStream.h"
#include "LoadedInput.h"
#include "Messages.h"
#include "MemoryMap.h"
#include "Outputs.h"

namespace fs = std::filesystem;

bool Converter::Convert(const std::string& file) {
    return InOnePass(file) ? ConvertInOnePass(file) : ConvertInMemory(file);
}

// Standard output takes no positioned writes; a device is refused by the reading in memory.
bool Converter::InOnePass(const std::string& file) const {
    std::error_code error;
    // The error-code overload keeps a failing status check from throwing: such a file is simply
    // sent to the in-memory route, which reports it.
    return options_.format->oneImage && SingleOutputName(options_, file) != "-" &&
           (file == "-" || fs::is_regular_file(fs::u8path(file), error));
}

bool Converter::ConvertInOnePass(const std::string& file) {
    const std::string output = SingleOutputName(options_, file);
    const bool pipe = file == "-";
    std::error_code error;
    // A pipe opens no file, so `opened` holds nothing and standard input is read instead.
    const vbf::platform::OpenedFile opened(pipe ? nullptr : vbf::platform::OpenForReading(fs::u8path(file), error));
    if (!pipe && !opened) {
        Complain(file, OpenRefusal(error));
        return false;
    }
    std::FILE* const input = pipe ? stdin : opened.get();
    // Binary mode keeps the system from translating line ends in the container's bytes.
    vbf::platform::SetBinaryMode(input);
    vbf::OutputFile out;
    // A failure to open the output is held back, not reported here: the input is still streamed
    // with no image behind the sink, so that its own refusals and checksum problems come first.
    const std::error_code cannotOpen = out.Open(fs::u8path(output));
    vbf::PositionedImage image(out, options_.fill);
    // A pipe cannot be read again to name overlapping blocks: the blocks' places are kept.
    std::deque<Extent> extents;
    ImageSink sink(cannotOpen ? nullptr : &image, pipe ? &extents : nullptr);
    vbf::StreamOptions reading;
    if (!options_.verify && !pipe) {  // large stored blocks may then be copied by the system, unread
        const std::uintmax_t size = fs::file_size(fs::u8path(file), error);
        // The file's size bounds the copying of unread blocks; when it cannot be found, 0 is
        // passed.
        reading.copyUnreadWithin = error ? 0 : size;
    }
    const vbf::StreamedContainer stream = vbf::StreamContainer(input, sink, reading);
    if (const auto refusal = StreamRefusal(stream)) {
        Complain(file, *refusal);
        return false;
    }
    if (!AcceptChecksums(file, stream.trailerProblems, stream.fileChecksum)) {
        return false;
    }
    if (!sink.InOrderApart()) {
        // For a pipe, the blocks come from the kept extents; a regular file is read again, and
        // when that yields nothing a general warning is given instead.
        WarnOfOverlaps(file, pipe ? AllBlocks(extents, stream.blocks) : ImageBlocksOf(file));
    }
    // The output's file is checked last, as for the formats read into memory: only its
    // temporary file exists yet.
    const std::string forbidden = ForbiddenOutput(file, output);
    if (!forbidden.empty()) {
        Complain(file, forbidden);
        return false;
    }
    // The held-back open error comes first; the temporary file is committed only after a flush
    // that succeeded.
    error = cannotOpen ? cannotOpen : image.Flush();
    if (!error) {
        error = out.Commit();
    }
    if (error) {
        Complain(file, CannotWrite(output, error));
        return false;
    }
    Made(file, output, image.Length());
    return true;
}

bool Converter::ConvertInMemory(const std::string& file) {
    const LoadedInput input = LoadInput(file);
    if (input.refusal) {
        Complain(file, *input.refusal);
        return false;
    }
    if (!AcceptChecksums(file, input.trailers, input.fileChecksum)) {
        return false;
    }
    const Placement placement = Place(input.decoded.blocks, options_.format->realAddresses);
    // Overlaps are only warned of, before the format may still refuse the placement.
    WarnOfOverlaps(file, DescribeOverlaps(placement));
    const std::string refusal = FormatRefusal(options_, placement);
    if (!refusal.empty()) {
        Complain(file, refusal);
        return false;
    }

    const std::vector<std::string> outputs = OutputNames(options_, file, placement);
    // Every output is checked before any is written, so that a forbidden name leaves none of them
    // written.
    for (const std::string& output : outputs) {
        const std::string forbidden = ForbiddenOutput(file, output);
        if (!forbidden.empty()) {
            Complain(file, forbidden);
            return false;
        }
    }
    const WriteResult result = WriteOutputs(options_, file, placement, outputs);
    if (!result.error.empty()) {
        Complain(file, result.error);
        return false;
    }
    // `result.sizes` runs in step with `outputs`.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i] != "-") {  // standard output carries the data itself
            Made(file, outputs[i], result.sizes[i]);
        }
    }
    return true;
}

bool Converter::AcceptChecksums(const std::string& file, const std::vector<vbf::TrailerCheck>& trailers,
                                const std::optional<vbf::FileChecksumCheck>& fileChecksum) const {
    // Trailers that could not be checked are always mere warnings.
    for (const std::string& unchecked : UncheckedTrailers(trailers)) {
        Complain(file, "warning: " + unchecked);
    }
    const std::vector<std::string> mismatches = ChecksumMismatches(trailers, fileChecksum);
    for (const std::string& mismatch : mismatches) {
        // With verification on, a mismatch refuses the file; with it off, the same mismatch is
        // only a warning and conversion goes on.
        Complain(file, (options_.verify ? "checksum mismatch: " : "warning: checksum mismatch: ") + mismatch);
    }
    if (options_.verify && !mismatches.empty()) {
        Complain(file, "not converted: its data does not match its checksums (--no-verify converts anyway)");
        return false;
    }
    return true;
}

void Converter::WarnOfOverlaps(const std::string& file, const std::vector<std::string>& overlaps) const {
    for (const std::string& overlap : overlaps) {
        Complain(file, "warning: " + overlap + "; the later block wins");
    }
}

void Converter::WarnOfOverlaps(const std::string& file, const std::optional<std::vector<vbf::DataBlock>>& blocks) const {
    if (!blocks) {
        Complain(file, "warning: blocks overlap, the later ones winning; the file could not be read again to name them");
        return;
    }
    WarnOfOverlaps(file, DescribeOverlaps(*blocks, vbf::FindOverlaps(*blocks)));
}

void Converter::Made(const std::string& file, const std::string& output, std::uint64_t size) {
    // An output is remembered only when its identity can be found.
    if (const auto made = vbf::IdentityOf(fs::u8path(output))) {
        written_.emplace(*made, file);
    }
    std::cout << file << " -> " << output << " (" << size << " bytes)\n";
}

std::string Converter::ForbiddenOutput(const std::string& file, const std::string& output) const {
    if (output == "-") {
        return {};
    }
    const fs::path outputPath = fs::u8path(output);
    // Standard input has no path, so it can never be the same file as the output.
    if (file != "-" && vbf::IsSameFile(fs::u8path(file), outputPath)) {
        return "the output " + output + " is the input file; choose another folder with -o";
    }
    const auto identity = vbf::IdentityOf(outputPath);
    // Without an identity for the output, no earlier output can match it.
    const auto earlier = identity ? written_.find(*identity) : written_.end();
    if (earlier != written_.end()) {
        return "the output " + output + " was already written from " + earlier->second +
               " in this run; choose another folder with -o";
    }
    return {};
}
