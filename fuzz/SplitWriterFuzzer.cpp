// Blocks from the input (FuzzBlocks.h) written one file per block: after the commit the
// folder holds exactly one file per block, named by its address and its place among the
// blocks that share it, with that block's data.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzSupport.h"
#include "vbf/writers/SplitWriter.h"

namespace fs = std::filesystem;

namespace {

// Emptied after every input.
const fs::path& Folder() {
    static const ScratchFolder folder("split-fuzz");
    return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<vbf::DataBlock> blocks = FuzzBlocks(data, size);
    vbf::SplitWriter writer(Folder() / "ecu");
    for (const vbf::DataBlock& block : blocks) {
        writer.Begin(block.address);
        writer.Append(block.data, static_cast<std::size_t>(block.length));
    }
    Require(!writer.Commit(), "writing the files failed");

    const std::map<std::string, std::string> expected = BlockFiles("ecu", blocks);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(Folder())) {
        const auto wanted = expected.find(entry.path().filename().string());
        Require(wanted != expected.end(), "a file that no block names");
        Require(ReadAll(entry.path()) == wanted->second, "a file does not hold its block's data");
        ++files;
    }
    Require(files == expected.size(), "a block has no file of its own");
    std::map<std::string, std::uint64_t> listed;
    writer.ForEachFile([&](const fs::path& target, std::uint64_t size) {
        listed[target.filename().string()] = size;
        return true;
    });
    Require(listed.size() == blocks.size(), "the list of the files misses a block");
    for (const auto& [name, data] : expected) {
        Require(listed.count(name) && listed[name] == data.size(), "the list names a file wrongly, or its length");
    }
    for (const auto& entry : fs::directory_iterator(Folder())) fs::remove(entry.path());
    return 0;
}
