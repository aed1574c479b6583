// The reader against a plain model of the container (fuzz/ReferenceContainer), on arbitrary
// bytes, read from a file and from memory: the same refusal, the same checksum findings, and
// when the file is delivered the same outputs as the model's data makes, with
// the fill byte that the input chooses: the image written in place, the real-address binary
// written in place (read twice when data lies below the first block's), and the binary,
// Intel HEX and S-records written in address order, as the blocks pass when they come in
// that order, else from their data set aside.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vbf/writers/BinaryWriter.h"
#include "vbf/format/Container.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/DataFormat.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ReferenceContainer.h"
#include "vbf/writers/IntelHexWriter.h"
#include "vbf/handlers/DataShape.h"
#include "vbf/handlers/PlacingHandler.h"
#include "vbf/handlers/SetAsideHandler.h"
#include "vbf/writers/PositionedImage.h"
#include "vbf/writers/SRecordWriter.h"
#include "vbf/writers/TextRecords.h"
#include "tests/support/ResolvedMemory.h"

namespace {

// Images are kept small, so that the runs stay fast: the blocks as stored end within this,
// and decoded data, which a tiny stream can make large, may not pass it either.
constexpr std::uint64_t kLargestImage = std::uint64_t{1} << 16;
constexpr std::uint64_t kDecodedLimit = kLargestImage;
// Real addresses spread anywhere: binaries are compared only when their span is this small.
constexpr std::uint64_t kLargestSpan = kLargestImage + kDecodedLimit;

class MemoryFile : public vbf::PositionedSink, public vbf::ByteSink {
public:
    std::error_code WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
        if (size == 0) return {};
        if (bytes.size() < offset + size) bytes.resize(offset + size, 0);  // a hole reads as zeros
        std::memcpy(bytes.data() + offset, data, size);
        return {};
    }
    std::error_code Write(const void* data, std::size_t size) override { return WriteAt(bytes.size(), data, size); }
    std::error_code Commit() override { return {}; }
    std::vector<unsigned char> bytes;
};

vbf::ContainerRead Stream(const uint8_t* data, size_t size, vbf::BlockHandler& handler) {
    std::FILE* input = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    Require(input != nullptr, "fmemopen failed");
    vbf::ReadOptions options;
    options.decodedLimit = kDecodedLimit;
    vbf::ContainerRead stream = vbf::ReadContainer(input, handler, options);
    std::fclose(input);
    return stream;
}

using MakeWriter = std::function<std::unique_ptr<vbf::BlockWriter>(vbf::ByteSink& sink)>;

std::vector<unsigned char> WrittenInMemory(const ResolvedMemory& memory, const MakeWriter& make) {
    MemoryFile file;
    const std::unique_ptr<vbf::BlockWriter> writer = make(file);
    for (const vbf::DataBlock& segment : memory.segments) writer->Write(segment);
    Require(!writer->Commit(), "writing in memory failed");
    return file.bytes;
}

// A writer fed as the blocks pass when a first pass found them in address order, else from
// their data set aside.
void CompareInOrder(const uint8_t* data, size_t size, const ResolvedMemory& memory, const MakeWriter& make,
                    const char* differ) {
    vbf::ShapeWatcher survey(/*realAddresses=*/true);
    Stream(data, size, survey);
    Require(survey.Shape().Start() == memory.Start() && survey.Shape().End() == memory.End(), "the spans differ");
    MemoryFile streamed;
    const std::unique_ptr<vbf::BlockWriter> writer = make(streamed);
    if (survey.Shape().InOrderApart()) {
        vbf::PlacingHandler handler(/*realAddresses=*/true);
        handler.WriteTo(*writer);
        Stream(data, size, handler);
        Require(!handler.Misplaced(), "blocks in order were taken out of order");
    } else {
        vbf::SetAsideHandler setAside(/*realAddresses=*/true);
        Stream(data, size, setAside);
        Require(!setAside.WriteInOrder(*writer), "the data set aside could not be read back");
    }
    Require(!writer->Commit(), "writing in order failed");
    Require(streamed.bytes == WrittenInMemory(memory, make), differ);
}

// The real-address binary in place: from the first block's address, then once more from the
// lowest when data lay below it.
void CompareBinaryInPlace(const uint8_t* data, size_t size, const ResolvedMemory& memory, unsigned char fill) {
    const std::optional<std::uint64_t> bases[] = {std::nullopt, memory.Start()};
    for (const std::optional<std::uint64_t>& base : bases) {
        MemoryFile streamed;
        vbf::PositionedImage image(streamed, fill);
        vbf::PlacingHandler handler(/*realAddresses=*/true);
        handler.WriteTo(image, base, kLargestSpan);
        Stream(data, size, handler);
        Require(!image.Flush(), "writing to memory failed");
        if (handler.Misplaced()) {
            Require(!base, "data below the lowest address");
            continue;
        }
        const auto binary = [&](vbf::ByteSink& out) {
            return std::make_unique<vbf::BinaryWriter>(out, memory.Start(), memory.End(), fill);
        };
        Require(streamed.bytes == WrittenInMemory(memory, binary), "the binaries written in place differ");
        return;
    }
}

void CompareRealAddressFormats(const uint8_t* data, size_t size, const std::vector<vbf::DataBlock>& blocks,
                               unsigned char fill, unsigned lineBytes) {
    const ResolvedMemory memory = ResolveMemory(blocks);
    if (memory.End() - memory.Start() <= kLargestSpan) {
        CompareBinaryInPlace(data, size, memory, fill);
        CompareInOrder(data, size, memory, [&](vbf::ByteSink& out) {
            return std::make_unique<vbf::BinaryWriter>(out, memory.Start(), memory.End(), fill);
        }, "the binaries written in order differ");
    }
    if (vbf::CheckAddresses(memory.End()) != vbf::Status::Ok) return;
    CompareInOrder(data, size, memory, [&](vbf::ByteSink& out) {
        return std::make_unique<vbf::IntelHexWriter>(out, 1 + lineBytes % vbf::IntelHexWriter::kMaxLineBytes);
    }, "the Intel HEX files differ");
    CompareInOrder(data, size, memory, [&](vbf::ByteSink& out) {
        return std::make_unique<vbf::SRecordWriter>(out, "name", memory.End(),
                                                    1 + lineBytes % vbf::SRecordWriter::kMaxLineBytes);
    }, "the S-record files differ");
}

// The reader's trailer findings: those of the model's blocks that fail or are cut.
bool SameTrailerFindings(const std::vector<vbf::TrailerCheck>& found, const ReferenceContainer& model) {
    std::vector<vbf::TrailerCheck> expected;
    for (std::size_t i = 0; i < model.blocks.size(); ++i) {
        const ReferenceBlock& block = model.blocks[i];
        const vbf::TrailerCheck check{i, block.address, block.trailerLength, block.trailer, block.computed};
        if (check.Fails() || !check.Whole()) expected.push_back(check);
    }
    if (found.size() != expected.size()) return false;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const vbf::TrailerCheck& a = found[i];
        const vbf::TrailerCheck& b = expected[i];
        if (a.block != b.block || a.address != b.address || a.trailerLength != b.trailerLength ||
            a.computed != b.computed || (a.Whole() && a.stored != b.stored)) {
            return false;
        }
    }
    return true;
}

// A file and the same bytes in memory read alike.
void CompareSources(const vbf::ContainerRead& file, const uint8_t* data, size_t size) {
    vbf::ShapeWatcher handler(/*realAddresses=*/false);
    vbf::ReadOptions options;
    options.decodedLimit = kDecodedLimit;
    const vbf::ContainerRead held = vbf::ReadContainer({data, size}, handler, options);
    Require(held.status == file.status && held.header == file.header && held.blocks == file.blocks &&
                held.decodeStatus == file.decodeStatus && held.trailingBytes == file.trailingBytes &&
                held.trailerProblems.size() == file.trailerProblems.size() &&
                held.fileChecksum.has_value() == file.fileChecksum.has_value() &&
                (!held.fileChecksum || held.fileChecksum->computed == file.fileChecksum->computed),
            "a file and memory read differently");
}

// The header read as its braces say, with its verification table checked: any bytes read
// without fault, and a header found ends with the brace that closes it.
void ReadByBraces(const uint8_t* data, size_t size) {
    vbf::ReadOptions byBraces;
    byBraces.headerEnd = vbf::HeaderEnd::BracesClose;
    byBraces.verifiesTable = true;
    byBraces.decodedLimit = kDecodedLimit;
    vbf::ShapeWatcher places(/*realAddresses=*/true);
    const vbf::ContainerRead read = vbf::ReadContainer({data, size}, places, byBraces);
    const bool found = read.status != vbf::Status::HeaderNotFound && read.status != vbf::Status::HeaderUnclosed &&
                       read.status != vbf::Status::HeaderTooLong && read.status != vbf::Status::EmptyFile;
    Require(!found || (!read.header.empty() && read.header.back() == '}'), "a header found by its braces ends elsewhere");
    if (read.verification) {
        Require(read.verification->problem != vbf::TableProblem::None || read.verification->computedRoot,
                "a table read whole has no root hash");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const unsigned char fill = data[0] & 1 ? data[1] : 0;
    data += 2;
    size -= 2;
    if (size == 0) return 0;

    const ReferenceContainer model = ReadReference(data, size, kDecodedLimit);

    MemoryFile streamed;
    vbf::PositionedImage image(streamed, fill);
    vbf::PlacingHandler handler(/*realAddresses=*/false);
    // Only a file that is refused later has data beyond this: its image is not compared.
    handler.WriteTo(image, 0, kLargestSpan);
    const vbf::ContainerRead stream = Stream(data, size, handler);
    Require(!image.Flush(), "writing to memory failed");
    CompareSources(stream, data, size);
    ReadByBraces(data, size);

    // A "}" that ends the file ends no header: the reader tells it apart.
    const vbf::Status layout = stream.headerEndsFile ? vbf::Status::HeaderNotFound : stream.status;
    const vbf::Status modelLayout =
        model.status == vbf::Status::HeaderNotFound || model.status == vbf::Status::NotVbf ||
                model.status == vbf::Status::NoDataBlocks || model.status == vbf::Status::BlockPastEnd
            ? model.status
            : vbf::Status::Ok;
    Require(layout == modelLayout, "the layout's verdicts differ");
    if (layout == vbf::Status::HeaderNotFound || layout == vbf::Status::NotVbf) return 0;
    Require(stream.header.size() == model.headerEnd, "the header ends differ");
    if (layout == vbf::Status::NoDataBlocks) return 0;
    Require(stream.blocks == model.blocksWhole, "the block counts differ");
    Require(stream.format.status == model.format.status && stream.format.compression == model.format.compression,
            "the data formats differ");
    if (layout != vbf::Status::Ok || stream.format.status != vbf::Status::Ok) return 0;
    Require(model.status == vbf::Status::DecodedTooLarge
                ? stream.decodeStatus != vbf::Status::Ok
                : stream.decodeStatus == (model.status == vbf::Status::Ok ? vbf::Status::Ok : model.status),
            "the decoding verdicts differ");
    if (stream.decodeStatus != vbf::Status::Ok) {
        Require(stream.failedBlock == model.failedBlock, "the failed blocks differ");
    }
    Require(SameTrailerFindings(stream.trailerProblems, model), "the trailer findings differ");
    if (!stream.Delivered()) return 0;
    Require(stream.fileChecksum && stream.fileChecksum->computed == model.fileChecksumComputed &&
                stream.fileChecksum->written == model.fileChecksumWritten,
            "the file checksums differ");

    const ResolvedMemory memory = ResolveMemory(model.DataBlocks(/*inImage=*/true));
    if (memory.End() > kLargestImage) return 0;
    std::vector<unsigned char> expected(memory.End(), fill);
    for (const vbf::DataBlock& segment : memory.segments) {
        std::memcpy(expected.data() + segment.address, segment.data, segment.length);
    }
    Require(!handler.Misplaced(), "the image of a delivered file reaches too far");
    Require(image.Length() == memory.End(), "the image lengths differ");
    Require(streamed.bytes == expected, "the images differ");

    CompareRealAddressFormats(data, size, model.DataBlocks(/*inImage=*/false), fill, fill);
    return 0;
}
