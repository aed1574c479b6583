// Blocks from the input (FuzzBlocks.h) written one file per block: after the commit the
// folder holds exactly one file per block, named by its address and its place among the
// blocks that share it, with that block's data.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzBlocks.h"
#include "FuzzSupport.h"
#include "SplitWriter.h"

namespace fs = std::filesystem;

namespace {

// A folder of this process's own, emptied after every input and removed at the end.
class ScratchFolder {
public:
    ScratchFolder() : path_(fs::temp_directory_path() / ("split-fuzz-" + std::to_string(getpid()))) {
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const fs::path& Folder() {
    static const ScratchFolder folder;
    return folder.path();
}

// The name the block of the given address gets when `earlier` blocks before it share that
// address, written from the naming rule.
std::string NameFor(std::uint64_t address, std::size_t earlier) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string name = "ecu_";
    for (int shift = 28; shift >= 0; shift -= 4) name += kDigits[(address >> shift) & 15];
    if (earlier > 0) name += "_" + std::to_string(earlier + 1);
    return name + ".bin";
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<vbf::DataBlock> blocks = FuzzBlocks(data, size);
    vbf::SplitWriter writer(Folder() / "ecu");
    for (const vbf::DataBlock& block : blocks) writer.Write(block);
    Require(!writer.Commit(), "writing the files failed");

    std::map<std::string, std::string> expected;
    std::map<std::uint64_t, std::size_t> seen;
    for (const vbf::DataBlock& block : blocks) {
        expected[NameFor(block.address, seen[block.address]++)] =
            std::string(reinterpret_cast<const char*>(block.data), block.length);
    }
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
