// What the packer writes, the reader reads back whole: random blocks packed stored, as LZSS or
// as LZMA, with a verification table or without, must read back as the same blocks with every
// trailer, the file checksum and the table holding. A table that would lie over a block's data
// is refused instead.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzSupport.h"
#include "vbf/format/ContainerPacker.h"
#include "vbf/format/ContainerReader.h"

namespace {

constexpr std::uint32_t kTableAt = 0xFFFFF000;

// Whether the verification table made anew for `blocks` (the last of them its own, empty)
// reaches into the data of another block; the packer must refuse exactly then.
bool TableWouldOverlap(const std::vector<vbf::BlockToPack>& blocks) {
    const std::uint64_t tableEnd = kTableAt + 4 + 40 * std::uint64_t{blocks.size() - 1};
    if (tableEnd > std::uint64_t{1} << 32) return true;
    return std::any_of(blocks.begin(), blocks.end() - 1, [&](const vbf::BlockToPack& block) {
        return block.address < tableEnd && kTableAt < block.address + std::uint64_t{block.data.size()};
    });
}

// Each block's decoded data as read back.
class Collector : public vbf::BlockHandler {
public:
    void BlockStarts(const vbf::BlockInFile& block) override { blocks.push_back({block.address, {}}); }
    vbf::Status Data(const vbf::BlockInFile&, std::uint64_t, const unsigned char* data, std::size_t length) override {
        blocks.back().data.insert(blocks.back().data.end(), data, data + length);
        return vbf::Status::Ok;
    }
    std::vector<vbf::BlockToPack> blocks;
};

std::string HeaderFor(unsigned choice) {
    static const char* const kFormats[] = {"0x00", "0x10", "0x20"};
    std::string header = "vbf_version = 2.6;\nheader {\n  data_format_identifier = " +
                         std::string(kFormats[choice % 3]) + ";\n";
    if (choice & 4) {
        char start[64];
        std::snprintf(start, sizeof start, "  verification_block_start = 0x%08X;\n", kTableAt);
        header += start;
    }
    return header + "}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* input, std::size_t size) {
    if (size == 0) return 0;
    const unsigned choice = input[0];
    std::vector<vbf::BlockToPack> blocks;
    const bool table = (choice & 4) != 0;
    for (const vbf::DataBlock& block : FuzzBlocks(input + 1, size - 1)) {
        if (block.address > UINT32_MAX || (table && block.address == kTableAt)) continue;  // the table's place
        blocks.push_back({static_cast<std::uint32_t>(block.address), {block.data, block.data + block.length}});
    }
    if (table) blocks.push_back({kTableAt, {}});
    const vbf::PackedContainer packed = vbf::PackContainer(HeaderFor(choice), blocks, vbf::SignaturePolicy{});
    if (blocks.empty()) {
        Require(packed.problem == vbf::PackProblem::NoBlocks, "a container without blocks packed");
        return 0;
    }
    if (table && TableWouldOverlap(blocks)) {
        Require(packed.problem == vbf::PackProblem::TableOverlapsData, "a table over data packed");
        return 0;
    }
    Require(packed.problem == vbf::PackProblem::None, "packing refused");

    std::vector<unsigned char> file(packed.header.begin(), packed.header.end());
    for (const std::vector<unsigned char>& block : packed.blocks) file.insert(file.end(), block.begin(), block.end());
    vbf::ReadOptions options;
    options.headerEnd = vbf::HeaderEnd::BracesClose;
    options.verifiesTable = true;
    Collector collector;
    const vbf::ContainerRead reading = vbf::ReadContainer({file.data(), file.size()}, collector, options);
    Require(reading.status == vbf::Status::Ok && reading.Delivered(), "the packed file is refused");
    Require(reading.trailerProblems.empty(), "a trailer fails");
    Require(reading.fileChecksum && !reading.fileChecksum->Fails() && reading.fileChecksum->stored,
            "the file checksum fails");
    Require(collector.blocks.size() == blocks.size(), "blocks lost or added");
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        Require(collector.blocks[i].address == blocks[i].address, "a block moved");
        if (!(table && i + 1 == blocks.size())) Require(collector.blocks[i].data == blocks[i].data, "a block changed");
    }
    Require(table == reading.verification.has_value(), "a table found or lost");
    if (table) Require(reading.verification->Holds(), "the remade table does not hold");
    return 0;
}
