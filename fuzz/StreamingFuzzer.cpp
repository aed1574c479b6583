// The image of one pass against the image built in memory, on arbitrary bytes: the same
// refusal, the same checksum findings, and when the file is delivered the same bytes, with
// the fill byte that the input chooses.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Container.h"
#include "ContainerStream.h"
#include "DataFormat.h"
#include "DecodedBlocks.h"
#include "FuzzSupport.h"
#include "ImageWriter.h"
#include "MemoryMap.h"
#include "PositionedImage.h"
#include "Verification.h"

namespace {

// Images are kept small, so that the runs stay fast: the blocks as stored end within this,
// and decoded data, which a tiny stream can make large, may not pass it either.
constexpr std::uint64_t kLargestImage = std::uint64_t{1} << 16;
constexpr std::uint64_t kDecodedLimit = kLargestImage;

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

class ImageOf : public vbf::BlockDataSink {
public:
    explicit ImageOf(vbf::PositionedImage& image) : image_(image) {}
    void Data(const vbf::StreamedBlock& block, std::uint64_t position, const unsigned char* data,
              std::size_t length) override {
        const std::uint64_t offset = (block.address & vbf::kImageAddressMask) + position;
        // Only a file that is refused later has data this far: its image is not compared.
        if (offset + length <= kLargestImage + kDecodedLimit) image_.Write(offset, data, length);
    }

private:
    vbf::PositionedImage& image_;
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
    ImageOf sink(image);
    std::FILE* input = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    Require(input != nullptr, "fmemopen failed");
    const vbf::StreamedContainer stream = vbf::StreamContainer(input, sink, {kDecodedLimit, 0});
    std::fclose(input);
    Require(!image.Flush(), "writing to memory failed");

    Require(stream.status == built.scan.status, "the layout's verdicts differ");
    if (stream.status == vbf::Status::HeaderNotFound || stream.status == vbf::Status::NotVbf) return 0;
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
    Require(image.Length() == memory.End(), "the image lengths differ");
    Require(streamed.bytes == inMemory.bytes, "the images differ");
    return 0;
}
