#pragma once
// Files that the fuzz targets write and read back: a folder of the process's own, and the
// files that one file per block makes of a layout, from the naming rule.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vbf/writers/BlockWriter.h"

// A new folder under the temporary folder (TMPDIR), removed with all it holds when it goes.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string ReadAll(const std::filesystem::path& path);

// File name -> contents: one "<base>_<ADDRESS>.bin" for every block, an empty one's
// included, holding all of its data; blocks after the first at an address get "_2", "_3"...
std::map<std::string, std::string> BlockFiles(std::string_view base, const std::vector<vbf::DataBlock>& blocks);
