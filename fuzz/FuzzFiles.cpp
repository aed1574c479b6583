/*
 * Makes a private scratch folder under the temporary directory and removes it with everything in
 * it when the object is destroyed. Also reads a whole file as raw bytes, and predicts the files a
 * one-file-per-block writer should produce, each named by its block's address.
 */
#include "fuzz/FuzzFiles.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(std::string_view prefix) {
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs the string's own writable buffer.
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    Require(mkdtemp(pattern.data()) != nullptr, "cannot make the scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ignored);
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> BlockFiles(std::string_view base, const std::vector<vbf::DataBlock>& blocks) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::map<std::string, std::string> files;
    std::map<std::uint64_t, std::size_t> seen;
    for (const vbf::DataBlock& block : blocks) {
        std::string name = std::string(base) + "_";
        // Eight upper-case hex digits taken from bit 28 down, so address 0x18000 gives
        // "_00018000".
        for (int shift = 28; shift >= 0; shift -= 4) name += kDigits[(block.address >> shift) & 15];
        // seen[...]++ yields the count before this block, so the first block at an address gets no
        // suffix and the second gets "_2".
        if (const std::size_t earlier = seen[block.address]++) name += "_" + std::to_string(earlier + 1);
        files[name + ".bin"] = std::string(reinterpret_cast<const char*>(block.data), block.length);
    }
    return files;
}
