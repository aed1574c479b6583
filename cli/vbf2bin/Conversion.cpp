#include "cli/vbf2bin/Conversion.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <tuple>

#include "vbf/platform/FileSystem.h"
#include "vbf/writers/BinaryWriter.h"
#include "vbf/handlers/BlockFilesHandler.h"
#include "vbf/handlers/DataShape.h"
#include "vbf/handlers/PlacingHandler.h"
#include "vbf/handlers/SetAsideHandler.h"
#include "vbf/writers/StreamSink.h"
#include "vbf/handlers/UnpackedFolder.h"
#include "vbf/platform/KeptInput.h"
#include "cli/common/CheckWords.h"
#include "cli/common/CommonWords.h"
#include "cli/common/Reporter.h"
#include "cli/vbf2bin/Vbf2binWords.h"
#include "vbf/writers/MemoryMap.h"
#include "cli/vbf2bin/Outputs.h"

namespace fs = std::filesystem;

namespace {

// An output written in place, and the file that it becomes.
struct InPlace {
    InPlace(const std::string& output, unsigned char fill) : cannotOpen(file.Open(fs::u8path(output))), image(file, fill) {}

    vbf::OutputFile file;
    const std::error_code cannotOpen;
    vbf::PositionedImage image;
};

// What `file` is: a file of that name, or whatever standard input reads ("-").
std::optional<vbf::FileIdentity> IdentityOfInput(const std::string& file) {
    return file == "-" ? vbf::IdentityOf(stdin) : vbf::IdentityOf(fs::u8path(file));
}

// The run's inputs by what they are, so that no output of the run replaces one.
std::map<vbf::FileIdentity, std::string> IdentitiesOf(const std::vector<std::string>& files) {
    std::map<vbf::FileIdentity, std::string> inputs;
    for (const std::string& file : files) {
        if (const auto identity = IdentityOfInput(file)) inputs.emplace(*identity, file);
    }
    return inputs;
}

// What has the unpacked folder's name, if anything: a folder, or a file of another kind.
std::string UnpackedNameTaken(const std::string& output) {
    std::error_code error;
    const fs::file_type type = fs::symlink_status(fs::u8path(output), error).type();
    if (type == fs::file_type::not_found) return {};
    if (error) return CannotWrite(output, error);  // what is there cannot be told
    return type == fs::file_type::directory ? UnpackedFolderExists(output) : UnpackedFolderNameTaken(output);
}

}  // namespace

Converter::Converter(const Reporter& reporter, const Options& options, const std::vector<vbf::NamedKey>& keys)
    : reporter_(reporter), options_(options),
      keys_(keys), inputsLeft_(options.files.size()), inputs_(IdentitiesOf(options.files)) {}

bool Converter::Convert(const std::string& file) {
    if (inputsLeft_ > 0) {
        --inputsLeft_;
    }
    input_ = IdentityOfInput(file);
    const std::string output = SingleOutputName(options_, file);
    if (file == "-") {
        vbf::platform::SetBinaryMode(stdin);
        return ConvertReadOnce(file, stdin, output);
    }
    const fs::path path = fs::u8path(file);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    const vbf::platform::OpenedFile opened(vbf::platform::OpenForReading(path, error));
    if (!opened) {
        reporter_.Complain(file, OpenRefusal(error));
        return false;
    }
    if (!fs::is_regular_file(status)) {  // a named pipe, <(...), a device, a folder: as standard input
        return ConvertReadOnce(file, opened.get(), output);
    }
    const std::uintmax_t size = fs::file_size(path, error);
    return ConvertStream({file, opened.get(), error ? 0 : size}, output);
}

bool Converter::ConvertReadOnce(const std::string& file, std::FILE* opened, const std::string& output) {
    if (options_.format->route == Route::ImageInPlace && output != "-") {
        return ConvertStream({file, opened, std::nullopt}, output);  // the image needs one reading
    }
    // The other ways may read the input twice: it is kept in a temporary file first, or in
    // memory where the system gives no such file.
    const vbf::SpooledInput spooled = vbf::SpoolStream(opened);
    if (!spooled.file) {
        const vbf::WholeInput held = vbf::ReadStream(opened);
        if (held.status == vbf::Status::ReadFailed) {
            reporter_.Complain(file, ReadRefusal(held.error));
            return false;
        }
        return ConvertStream({file, {held.data.data(), held.data.size()}, held.data.size(), /*kept=*/true}, output);
    }
    if (spooled.status == vbf::Status::ReadFailed) {
        reporter_.Complain(file, ReadRefusal(spooled.error));
        return false;
    }
    if (spooled.status == vbf::Status::OpenFailed) {
        reporter_.Complain(file, CannotKeepInput(spooled.error));
        return false;
    }
    return ConvertStream({file, spooled.file.get(), spooled.length, /*kept=*/true}, output);
}

bool Converter::ConvertStream(const Input& input, const std::string& output) {
    const Route route = options_.format->route;
    if (route == Route::FilePerBlock) {
        return WriteBlockFiles(input);
    }
    if (route == Route::Unpacked) {
        return WriteUnpacked(input, output);
    }
    // Standard output cannot take back what it was given: it is written in address order.
    return WritesInPlace(route) && output != "-" ? WriteInPlace(input, output) : WriteInOrder(input, output);
}

bool Converter::WriteBlockFiles(const Input& input) {
    const std::string& file = input.name;
    vbf::SplitWriter writer(fs::u8path(Stem(options_, file)));
    vbf::BlockFilesHandler blockFiles(writer, options_.format->check);
    const vbf::ContainerRead reading = vbf::ReadContainer(input.source, blockFiles, ReadingOf(input));
    if (!AcceptReading(file, reading, blockFiles.Shape())) {
        return false;
    }
    if (!blockFiles.Shape().InOrderApart()) {
        WarnOfOverlaps(file, vbf::BlocksOf(input.source, reading, ReadingOf(input)));
    }
    return PutBlockFilesInPlace(file, writer);
}

bool Converter::WriteUnpacked(const Input& input, const std::string& output) {
    const std::string& file = input.name;
    if (!options_.output && fs::u8path(output).filename().empty()) {  // ".vbf": nothing before the extension
        reporter_.Complain(file, kUnpackedFolderUnnamed);
        return false;
    }
    if (!AcceptOutput(file, output)) {
        return false;
    }
    if (const std::string taken = UnpackedNameTaken(output); !taken.empty()) {
        reporter_.Complain(file, taken);
        return false;
    }
    // Blocks are unpacked as the file holds them, overlapping or not: a repack writes them so.
    vbf::UnpackedFolder folder(fs::u8path(output));
    const vbf::ContainerRead reading = vbf::ReadContainer(input.source, folder, ReadingOf(input));
    if (!AcceptReading(file, reading, vbf::DataShape())) {
        return false;
    }
    if (const std::error_code failed = folder.Error() ? folder.Error() : folder.Commit()) {
        const std::string taken = failed == std::errc::file_exists ? UnpackedNameTaken(output) : std::string();
        reporter_.Complain(file, !taken.empty() ? taken : CannotWrite(output, failed));
        return false;
    }
    std::cout << Unpacked(file, output, folder.Blocks()) << '\n';
    return true;
}

bool Converter::PutBlockFilesInPlace(const std::string& file, vbf::SplitWriter& writer) {
    bool accepted = true;
    const std::error_code unread = writer.ForEachFile([&](const fs::path& target, std::uint64_t) {
        accepted = AcceptOutput(file, target.u8string());
        return accepted;
    });
    if (!accepted) {
        return false;
    }
    if (unread) {
        reporter_.Complain(file, CannotReadBlockFiles(unread));
        return false;
    }
    const std::string error = CommitBlockFiles(writer);
    if (!error.empty()) {
        reporter_.Complain(file, error);
        return false;
    }
    const std::error_code unnamed = writer.ForEachFile([&](const fs::path& target, std::uint64_t size) {
        Made(file, target.u8string(), size);
        return true;
    });
    if (unnamed) {
        reporter_.Complain(file, BlockFilesPlacedUnlisted(unnamed));
        return false;
    }
    return true;
}

bool Converter::WriteInPlace(const Input& input, const std::string& output) {
    const std::string& file = input.name;
    const bool once = !input.size;
    // The image starts at 0. A binary at real addresses starts at its lowest address, taken to
    // be the first one's until data lies lower, and spans no more than it may.
    const bool image = options_.format->route == Route::ImageInPlace;
    const std::optional<std::uint64_t> base = image ? std::optional<std::uint64_t>(0) : std::nullopt;
    const std::uint64_t limit = image ? UINT64_MAX : vbf::BinaryWriter::kMaxSpan;
    auto out = std::make_unique<InPlace>(output, options_.fill);
    // An input read once cannot be read again to name overlapping blocks: the blocks'
    // places are kept.
    std::deque<vbf::Extent> extents;
    vbf::PlacingHandler places(RealAddresses(), once ? &extents : nullptr);
    places.LimitTo(options_.format->check);
    if (!out->cannotOpen) {
        places.WriteTo(out->image, base, limit);
    }
    const vbf::ContainerRead reading = vbf::ReadContainer(input.source, places, ReadingOf(input));
    const vbf::DataShape& shape = places.Shape();
    if (!AcceptReading(file, reading, shape)) {
        return false;
    }
    if (!shape.InOrderApart()) {
        WarnOfOverlaps(file, once ? vbf::AllBlocks(extents, reading.blocks)
                                  : vbf::BlocksOf(input.source, reading, ReadingOf(input)));
    }
    if (places.Misplaced() && !out->cannotOpen) {  // data lies below the first block's
        out = std::make_unique<InPlace>(output, options_.fill);
        vbf::PlacingHandler again(RealAddresses());
        if (!out->cannotOpen) {
            again.WriteTo(out->image, shape.Start(), limit);
        }
        if (!ReadAgain(input, reading, again, [&] { return again.Shape() == shape; })) {
            return false;
        }
    }
    // The output's file is checked last, as for the formats read into memory: only its
    // temporary file exists yet.
    if (!AcceptOutput(file, output)) {
        return false;
    }
    out->image.ExtendTo(shape.End() - base.value_or(shape.Start()));  // an empty block may end the image
    std::error_code error = out->cannotOpen ? out->cannotOpen : out->image.Flush();
    if (!error) {
        error = out->file.Commit();
    }
    if (error) {
        reporter_.Complain(file, CannotWrite(output, error));
        return false;
    }
    Made(file, output, out->image.Length());
    return true;
}

bool Converter::WriteInOrder(const Input& input, const std::string& output) {
    const std::string& file = input.name;
    const Format& format = *options_.format;
    const WriterSettings settings = SettingsFor(options_, file, output);
    std::error_code error;
    std::unique_ptr<vbf::ByteSink> out;
    // A writer that needs the data's span, and standard output, which cannot take back what
    // it was given, wait for a first reading of the whole file.
    std::unique_ptr<vbf::BlockWriter> writer;
    if (format.route == Route::InAddressOrder && output != "-") {
        out = vbf::OpenOutput(output, error);
        writer = format.makeWriter(*out, 0, 0, settings);
    }
    vbf::PlacingHandler places(RealAddresses());
    places.LimitTo(format.check);
    if (writer && !error) {
        places.WriteTo(*writer);
    }
    const vbf::ContainerRead reading = vbf::ReadContainer(input.source, places, ReadingOf(input));
    const vbf::DataShape& shape = places.Shape();
    // Blocks out of address order are read again, their data set aside to be written in order.
    std::optional<vbf::SetAsideHandler> setAside;
    if (reading.Delivered() && !shape.InOrderApart()) {
        setAside.emplace(RealAddresses());
    }
    if (!AcceptReading(file, reading, shape)) {
        return false;
    }
    if (setAside) {
        if (!ReadAgain(input, reading, *setAside)) {
            return false;
        }
        WarnOfOverlaps(file, setAside->Blocks());
    }
    if (!AcceptOutput(file, output)) {
        return false;
    }
    if (!writer || setAside) {  // the output is written only now
        writer.reset();
        out = vbf::OpenOutput(output, error);
        writer = format.makeWriter(*out, shape.Start(), shape.End(), settings);
        if (!error && setAside) {
            if (const std::error_code notKept = setAside->WriteInOrder(*writer)) {
                reporter_.Complain(file, CannotSetAside(notKept));
                return false;
            }
        } else if (!error) {
            vbf::PlacingHandler again(RealAddresses());
            again.WriteTo(*writer);
            if (!ReadAgain(input, reading, again, [&] { return again.Shape() == shape; })) {
                return false;
            }
        }
    }
    if (!error) {
        error = writer->Commit();
    }
    if (error) {
        reporter_.Complain(file, CannotWrite(output, error));
        return false;
    }
    if (output != "-") {  // standard output carries the data itself
        Made(file, output, SizeOf(output));
    }
    return true;
}

bool Converter::ReadAgain(const Input& input, const vbf::ContainerRead& first, vbf::BlockHandler& handler,
                          const std::function<bool()>& sameData) {
    if (const std::error_code cannotSeek = input.source.Rewind()) {
        reporter_.Complain(input.name, ReadRefusal(cannotSeek));
        return false;
    }
    const vbf::ContainerRead again = vbf::ReadContainer(input.source, handler, ReadingOf(input));
    return AcceptRereading(input.name, first, again, !sameData || sameData());
}

vbf::ReadOptions Converter::ReadingOf(const Input& input) const {
    vbf::ReadOptions reading = ReadingOptions(options_);
    // Large stored blocks of a file may then be copied by the system, unread; an input kept
    // in a temporary file has been read whole already.
    if (!options_.verify && input.size && !input.kept) {
        reading.copyUnreadWithin = *input.size;
    }
    return reading;
}

bool Converter::AcceptReading(const std::string& file, const vbf::ContainerRead& reading,
                             const vbf::DataShape& shape) const {
    if (reading.status == vbf::Status::SpanTooLarge || reading.status == vbf::Status::AddressTooHigh) {
        return AcceptSpan(file, shape.Start(), shape.End());  // the data ran past what the format holds
    }
    if (const auto refusal = ReadingRefusal(reading)) {
        reporter_.Complain(file, *refusal);
        return false;
    }
    // The data's checks first: signatures over data that fails them would tell nothing more.
    return AcceptFindings(file, vbf::FindingsOf(reading)) && AcceptSignatures(file, reading);
}

bool Converter::AcceptSignatures(const std::string& file, const vbf::ContainerRead& reading) const {
    if (keys_.empty()) {
        return true;
    }
    return AcceptFindings(file, vbf::SignatureFindings(reading, vbf::CheckSignatures(reading, keys_), true));
}

bool Converter::AcceptFindings(const std::string& file, const std::vector<vbf::Finding>& findings) const {
    for (const vbf::Finding& finding : findings) {
        reporter_.Complain(file, FindingSaid(finding, options_.verify));
    }
    const vbf::Finding* refusal = options_.verify ? vbf::FirstRefusal(findings, vbf::Rule::Conversion) : nullptr;
    if (refusal) {
        reporter_.Complain(file, NotConverted(*refusal));
    }
    return !refusal;
}

bool Converter::AcceptOutput(const std::string& file, const std::string& output) const {
    const std::string forbidden = ForbiddenOutput(output);
    if (!forbidden.empty()) {
        reporter_.Complain(file, forbidden);
        return false;
    }
    return true;
}

bool Converter::AcceptSpan(const std::string& file, std::uint64_t start, std::uint64_t end) const {
    const std::string refusal = FormatRefusal(options_, start, end);
    if (!refusal.empty()) {
        reporter_.Complain(file, refusal);
        return false;
    }
    return true;
}

// The blocks must be the same in both readings; where both read every byte, the file
// checksum and the trailers' findings too, and they tell a file that changed between them.

bool Converter::AcceptRereading(const std::string& file, const vbf::ContainerRead& first,
                                const vbf::ContainerRead& again, bool sameData) const {
    const auto computed = [](const vbf::ContainerRead& reading) {
        return reading.fileChecksum ? std::optional<std::uint32_t>(reading.fileChecksum->computed) : std::nullopt;
    };
    // Data copied unread in either reading (--no-verify) was not checked in it, and need not
    // have been copied in both: the checksums' findings are then not comparable.
    const bool bothChecked = computed(first) && computed(again);
    // Data that a verification table holds cannot be replaced unseen by data of the same CRCs.
    const auto table = [](const vbf::ContainerRead& reading) {
        const std::optional<vbf::VerificationCheck>& check = reading.verification;
        return std::make_tuple(check.has_value(), check && check->Holds(),
                               check ? check->computedRoot : std::optional<vbf::Sha256Digest>());
    };
    if (sameData && again.Delivered() && again.blocks == first.blocks && table(again) == table(first) &&
        (!bothChecked ||
         (again.trailerProblems.size() == first.trailerProblems.size() && computed(again) == computed(first)))) {
        return true;
    }
    reporter_.Complain(file, kFileChanged);
    return false;
}

void Converter::WarnOfOverlaps(const std::string& file, const std::optional<std::vector<vbf::DataBlock>>& blocks) const {
    // Split keeps each block whole in its own file; the other formats hold one memory.
    const char* const outcome =
        WritesBlockFiles(options_.format->route) ? kEachBlockFileKeepsItsData : kLaterBlockWins;
    if (!blocks) {
        reporter_.Complain(file, Warning(UnnamedOverlaps(outcome)));
        return;
    }
    for (const std::string& overlap : DescribeOverlaps(*blocks, /*inImage=*/!RealAddresses())) {
        reporter_.Complain(file, Warning(OverlapWithOutcome(overlap, outcome)));
    }
}

void Converter::Made(const std::string& file, const std::string& output, std::uint64_t size) {
    if (inputsLeft_ > 0) {
        if (const auto made = vbf::IdentityOf(fs::u8path(output))) {
            written_.emplace(*made, file);
        }
    }
    std::cout << Converted(file, output, size) << '\n';
}

std::string Converter::ForbiddenOutput(const std::string& output) const {
    if (output == "-") {
        return {};
    }
    const auto identity = vbf::IdentityOf(fs::u8path(output));
    if (!identity) {
        return {};  // a new file
    }
    const char* const remedy = options_.output ? kChooseAnotherOutput : kChooseAnotherFolder;
    if (identity == input_) {
        return OutputIsInput(output, remedy);
    }
    if (const auto input = inputs_.find(*identity); input != inputs_.end()) {
        return OutputReplacesInput(output, input->second, remedy);
    }
    if (const auto earlier = written_.find(*identity); earlier != written_.end()) {
        return OutputWrittenBefore(output, earlier->second, remedy);
    }
    return {};
}
