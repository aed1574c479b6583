// Blocks from the input resolved into memory and written in every format with real
// addresses; each output, read back, must be the memory that the blocks make when written one
// after another, and the overlaps those that the writing showed.
//
// Input: three option bytes (Intel HEX data bytes per record, S-record data bytes per record,
// the binary's fill), then blocks (FuzzBlocks.h). The first block's data is also the
// S-record header.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vbf/writers/BinaryWriter.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzSupport.h"
#include "vbf/writers/IntelHexWriter.h"
#include "fuzz/RecordReaders.h"
#include "fuzz/StringSink.h"
#include "vbf/writers/SRecordWriter.h"
#include "tests/support/ResolvedMemory.h"

namespace {

// Binaries up to this span are written and compared; longer ones cost more than they find.
constexpr std::uint64_t kWrittenSpan = std::uint64_t{1} << 20;

// The memory, byte by byte, that the blocks make when written in order, which block each
// byte comes from, and the pairs of (block, earlier block) whose bytes a block replaced.
struct Reference {
    Memory memory;
    std::map<std::uint64_t, std::size_t> owner;
    std::set<std::pair<std::size_t, std::size_t>> overlaps;
};

Reference Write(const std::vector<vbf::DataBlock>& blocks) {
    Reference reference;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        for (std::uint64_t i = 0; i < blocks[b].length; ++i) {
            const std::uint64_t address = blocks[b].address + i;
            const auto earlier = reference.owner.find(address);
            if (earlier != reference.owner.end()) reference.overlaps.emplace(b + 1, earlier->second + 1);
            reference.owner[address] = b;
            reference.memory[address] = blocks[b].data[i];
        }
    }
    return reference;
}

void CheckMap(const ResolvedMemory& map, const std::vector<vbf::DataBlock>& blocks, const Reference& reference) {
    std::uint64_t held = 0;
    std::uint64_t previousEnd = 0;
    for (const vbf::DataBlock& segment : map.segments) {
        Require(segment.length > 0, "an empty segment");
        Require(held == 0 || segment.address >= previousEnd, "segments out of order or overlapping");
        for (std::uint64_t i = 0; i < segment.length; ++i) {
            const auto owner = reference.owner.find(segment.address + i);
            Require(owner != reference.owner.end(), "a segment holds an address that no block has");
            const vbf::DataBlock& block = blocks[owner->second];
            Require(segment.data + i == block.data + (segment.address + i - block.address),
                    "a segment's byte is not from the block written last there");
        }
        held += segment.length;
        previousEnd = segment.address + segment.length;
    }
    Require(held == reference.memory.size(), "the segments leave out bytes of the blocks");
    std::set<std::pair<std::size_t, std::size_t>> overlaps;
    for (const vbf::Overlap& overlap : map.overlaps) overlaps.emplace(overlap.block, overlap.earlier);
    Require(overlaps == reference.overlaps && overlaps.size() == map.overlaps.size(),
            "the overlaps are not the pairs whose data was replaced, each once");
    Require(map.Start() == (held ? reference.memory.begin()->first : 0) &&
                map.End() == (held ? reference.memory.rbegin()->first + 1 : 0),
            "the map's bounds are not those of the data");
}

template <class Writer>
std::string WriteAll(Writer&& writer, StringSink& sink, const ResolvedMemory& map) {
    for (const vbf::DataBlock& segment : map.segments) writer.Write(segment);
    Require(!writer.Commit(), "a writer failed on a sink that never fails");
    return sink.bytes;
}

void CheckBinary(const ResolvedMemory& map, const Reference& reference, unsigned char fill) {
    const bool tooLarge = map.End() - map.Start() > vbf::BinaryWriter::kMaxSpan;
    Require((vbf::BinaryWriter::Check(map.Start(), map.End()) == vbf::Status::SpanTooLarge) == tooLarge,
            "the binary's span check is wrong");
    if (map.End() - map.Start() > kWrittenSpan) return;
    StringSink sink;
    const std::string binary = WriteAll(vbf::BinaryWriter(sink, map.Start(), map.End(), fill), sink, map);
    std::string expected(map.End() - map.Start(), static_cast<char>(fill));
    for (const auto& [address, byte] : reference.memory) expected[address - map.Start()] = static_cast<char>(byte);
    Require(binary == expected, "the binary differs from the memory with its fill");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const unsigned hexLineBytes = 1 + data[0] % vbf::IntelHexWriter::kMaxLineBytes;
    const unsigned srecLineBytes = 1 + data[1] % vbf::SRecordWriter::kMaxLineBytes;
    const unsigned char fill = data[2];
    const std::vector<vbf::DataBlock> blocks = FuzzBlocks(data + 3, size - 3);
    const std::string header =
        blocks.empty() ? std::string() : std::string(reinterpret_cast<const char*>(blocks[0].data), blocks[0].length);

    const ResolvedMemory map = ResolveMemory(blocks);
    const Reference reference = Write(blocks);
    CheckMap(map, blocks, reference);
    CheckBinary(map, reference, fill);

    const bool addressable = map.End() <= (std::uint64_t{1} << 32);
    Require((vbf::IntelHexWriter::Check(map.End()) == vbf::Status::Ok) == addressable &&
                (vbf::SRecordWriter::Check(map.End()) == vbf::Status::Ok) == addressable,
            "the address check is wrong");
    if (!addressable) return 0;
    StringSink hexSink;
    const std::string hex = WriteAll(vbf::IntelHexWriter(hexSink, hexLineBytes), hexSink, map);
    Require(ReadIntelHex(hex, hexLineBytes) == reference.memory, "the Intel HEX text reads back wrong");
    StringSink srecSink;
    const std::string srec = WriteAll(vbf::SRecordWriter(srecSink, header, map.End(), srecLineBytes), srecSink, map);
    Require(ReadSRecords(srec, srecLineBytes, header) == reference.memory, "the S-records read back wrong");
    return 0;
}
