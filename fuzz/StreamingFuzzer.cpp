// The outputs of one pass against the outputs built in memory, on arbitrary bytes: the same
// refusal, the same checksum findings, and when the file is delivered the same bytes, with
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

#include "vbf/BinaryWriter.h"
#include "vbf/Container.h"
#include "vbf/ContainerStream.h"
#include "vbf/DataFormat.h"
#include "vbf/DecodedBlocks.h"
#include "fuzz/FuzzSupport.h"
#include "vbf/ImageWriter.h"
#include "vbf/IntelHexWriter.h"
#include "vbf/MemoryMap.h"
#include "vbf/PlacingHandler.h"
#include "vbf/PositionedImage.h"
#include "vbf/SRecordWriter.h"
#include "vbf/TextRecords.h"
#include "vbf/Verification.h"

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

struct InMemory {
    vbf::BlockScan scan;
    vbf::DataFormat format;
    vbf::DecodedBlocks decoded;
    std::vector<vbf::TrailerCheck> problems;
};

InMemory Build(const unsigned char* data, std::size_t size) {
    InMemory built;
    built.scan = vbf::ScanContainer(data, size, size + (std::uint64_t{1} << 24));
    const vbf::Status scan = built.scan.status;
    if (scan == vbf::Status::HeaderNotFound || scan == vbf::Status::NotVbf || scan == vbf::Status::NoDataBlocks) {
        return built;
    }
    built.format = vbf::ReadDataFormat(std::string_view(reinterpret_cast<const char*>(data), built.scan.headerEnd));
    if (built.format.status != vbf::Status::Ok) return built;
    built.decoded = vbf::DecodeBlocks(data, size, built.scan, built.format.compression, kDecodedLimit);
    for (const vbf::TrailerCheck& check : vbf::CheckTrailers(built.decoded.blocks)) {
        if (check.Fails() || !check.Whole()) built.problems.push_back(check);
    }
    return built;
}

vbf::StreamedContainer Stream(const uint8_t* data, size_t size, vbf::BlockHandler& sink) {
    std::FILE* input = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    Require(input != nullptr, "fmemopen failed");
    vbf::StreamedContainer stream = vbf::StreamContainer(input, sink, {kDecodedLimit, 0});
    std::fclose(input);
    return stream;
}

using MakeWriter = std::function<std::unique_ptr<vbf::BlockWriter>(vbf::ByteSink& sink)>;

std::vector<unsigned char> WrittenInMemory(const vbf::MemoryMap& memory, const MakeWriter& make) {
    MemoryFile file;
    const std::unique_ptr<vbf::BlockWriter> writer = make(file);
    for (const vbf::DataBlock& segment : memory.segments) writer->Write(segment);
    Require(!writer->Commit(), "writing in memory failed");
    return file.bytes;
}

// A writer fed as the blocks pass when a first pass found them in address order, else from
// their data set aside.
void CompareInOrder(const uint8_t* data, size_t size, const vbf::MemoryMap& memory, const MakeWriter& make,
                    const char* differ) {
    vbf::PlacingHandler survey(/*realAddresses=*/true);
    Stream(data, size, survey);
    Require(survey.Shape().Start() == memory.Start() && survey.Shape().End() == memory.End(), "the spans differ");
    MemoryFile streamed;
    const std::unique_ptr<vbf::BlockWriter> writer = make(streamed);
    if (survey.Shape().InOrderApart()) {
        vbf::PlacingHandler sink(/*realAddresses=*/true);
        sink.WriteTo(*writer);
        Stream(data, size, sink);
        Require(!sink.Misplaced(), "blocks in order were taken out of order");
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
void CompareBinaryInPlace(const uint8_t* data, size_t size, const vbf::MemoryMap& memory, unsigned char fill) {
    const std::optional<std::uint64_t> bases[] = {std::nullopt, memory.Start()};
    for (const std::optional<std::uint64_t>& base : bases) {
        MemoryFile streamed;
        vbf::PositionedImage image(streamed, fill);
        vbf::PlacingHandler sink(/*realAddresses=*/true);
        sink.WriteTo(image, base, kLargestSpan);
        Stream(data, size, sink);
        Require(!image.Flush(), "writing to memory failed");
        if (sink.Misplaced()) {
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

void CompareRealAddressFormats(const uint8_t* data, size_t size, const std::vector<vbf::DecodedBlock>& decoded,
                               unsigned char fill, unsigned lineBytes) {
    std::vector<vbf::DataBlock> blocks;
    for (const vbf::DecodedBlock& block : decoded) blocks.push_back(block.data);
    const vbf::MemoryMap memory = vbf::ResolveOverlaps(blocks);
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

bool SameChecks(const std::vector<vbf::TrailerCheck>& a, const std::vector<vbf::TrailerCheck>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].block != b[i].block || a[i].address != b[i].address || a[i].trailerLength != b[i].trailerLength ||
            a[i].computed != b[i].computed || (a[i].Whole() && a[i].stored != b[i].stored)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const unsigned char fill = data[0] & 1 ? data[1] : 0;
    data += 2;
    size -= 2;
    if (size == 0) return 0;

    const InMemory built = Build(data, size);
    if (built.scan.imageLength > kLargestImage) return 0;

    MemoryFile streamed;
    vbf::PositionedImage image(streamed, fill);
    vbf::PlacingHandler sink(/*realAddresses=*/false);
    // Only a file that is refused later has data beyond this: its image is not compared.
    sink.WriteTo(image, 0, kLargestSpan);
    const vbf::StreamedContainer stream = Stream(data, size, sink);
    Require(!image.Flush(), "writing to memory failed");

    // The stream reads a header whose "}" is the file's last byte, to tell it apart from a file
    // with no header end at all; the window program's scan finds no header end in either.
    const bool headerEndsFile = stream.header.size() == size;
    const vbf::Status verdict = headerEndsFile ? vbf::Status::HeaderNotFound : stream.status;
    Require(verdict == built.scan.status, "the layout's verdicts differ");
    if (verdict == vbf::Status::HeaderNotFound || verdict == vbf::Status::NotVbf) return 0;
    Require(stream.header.size() == built.scan.headerEnd, "the header ends differ");
    if (stream.status == vbf::Status::NoDataBlocks) return 0;
    Require(stream.blocks == built.scan.count, "the block counts differ");
    Require(stream.format.status == built.format.status && stream.format.compression == built.format.compression,
            "the data formats differ");
    if (stream.format.status != vbf::Status::Ok) return 0;
    Require(stream.decodeStatus == built.decoded.status, "the decoding verdicts differ");
    if (stream.decodeStatus != vbf::Status::Ok) {
        Require(stream.failedBlock == built.decoded.failedBlock, "the failed blocks differ");
    }
    Require(SameChecks(stream.trailerProblems, built.problems), "the trailer findings differ");
    if (!stream.Delivered()) return 0;

    const vbf::FileChecksumCheck file = vbf::CheckFileChecksum(data, size, built.scan.headerEnd);
    Require(stream.fileChecksum && stream.fileChecksum->computed == file.computed &&
                stream.fileChecksum->written == file.written,
            "the file checksums differ");

    std::vector<vbf::DataBlock> blocks;
    for (const vbf::DecodedBlock& block : built.decoded.blocks) {
        vbf::DataBlock placed = block.data;
        placed.address &= vbf::kImageAddressMask;
        blocks.push_back(placed);
    }
    const vbf::MemoryMap memory = vbf::ResolveOverlaps(blocks);
    MemoryFile inMemory;
    vbf::ImageWriter writer(inMemory, memory.End(), fill);
    for (const vbf::DataBlock& segment : memory.segments) writer.Write(segment);
    Require(!writer.Commit(), "the in-memory image failed");
    Require(!sink.Misplaced(), "the image of a delivered file reaches too far");
    Require(image.Length() == memory.End(), "the image lengths differ");
    Require(streamed.bytes == inMemory.bytes, "the images differ");

    CompareRealAddressFormats(data, size, built.decoded.blocks, fill, fill);
    return 0;
}
