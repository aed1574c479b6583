#include "cli/vbfpack/Repack.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/vbfpack/InputFiles.h"
#include "cli/vbfpack/VbfpackWords.h"
#include "cli/vbfpack/Writing.h"
#include "vbf/format/ContainerPacker.h"
#include "vbf/platform/FileIdentity.h"
#include "vbf/writers/MemoryMap.h"
#include "vbf/handlers/UnpackedFolder.h"

namespace fs = std::filesystem;

namespace {

// A block's file as the folder holds it.
struct BlockFile {
    fs::path path;
    std::uint32_t address;
};

// What the folder holds, in the blocks' order; none when it holds anything else (said).
struct FolderContents {
    fs::path real;  // the folder's canonical path
    fs::path header;
    std::vector<BlockFile> blocks;
};

// Why `entry` of the folder whose canonical path is `real` is not read; none where it is a
// regular file in the folder, itself or through links that stay in the folder. Nothing is
// opened to find out: a FIFO would wait for a writer, and a device may never end.
std::optional<std::string> NotReadable(const fs::path& real, const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().u8string();
    std::error_code error;
    if (entry.is_symlink(error)) {
        const fs::path target = fs::weakly_canonical(entry.path(), error);
        const fs::path within = target.lexically_relative(real);
        if (!error && (within.empty() || *within.begin() == "..")) return LinkOutOfFolder(name, target.u8string());
    }
    const fs::file_status status = entry.status(error);  // of where the links lead
    if (error) return CannotReadFile(name, error);
    if (status.type() != fs::file_type::regular) return NotARegularFile(name);
    return std::nullopt;
}

std::optional<FolderContents> ListFolder(const Reporter& reporter, const std::string& folder) {
    FolderContents found;
    std::map<std::size_t, BlockFile> byPlace;
    std::error_code error;
    found.real = fs::canonical(fs::u8path(folder), error);
    fs::directory_iterator entries;
    if (!error) entries = fs::directory_iterator(found.real, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        const std::string name = entry.path().filename().u8string();
        const std::optional<vbf::UnpackedFolder::NamedBlock> named = vbf::UnpackedFolder::ReadBlockFileName(name);
        if (name != vbf::UnpackedFolder::kHeaderFileName && !named) {
            reporter.Complain(folder, NotABlockFile(name));
            return std::nullopt;
        }
        if (const std::optional<std::string> refusal = NotReadable(found.real, entry)) {
            reporter.Complain(folder, *refusal);
            return std::nullopt;
        }
        if (!named) {
            found.header = entry.path();
        } else if (const auto [taken, added] = byPlace.emplace(named->index, BlockFile{entry.path(), named->address});
                   !added) {
            const std::string other = taken->second.path.filename().u8string();
            reporter.Complain(folder, SamePlace(std::min(other, name), std::max(other, name)));
            return std::nullopt;
        }
    }
    if (error) {
        reporter.Complain(folder, CannotListFolder(error));
        return std::nullopt;
    }
    if (found.header.empty()) {
        reporter.Complain(folder, kNoHeaderFile);
        return std::nullopt;
    }
    for (auto& [place, block] : byPlace) found.blocks.push_back(std::move(block));
    return found;
}

// The blocks read, each within 32-bit addresses. Blocks that overlap are packed each whole, as
// the folder holds them and as a file can (vbf2bin unpacks such a file), with a warning by the
// rule of the memory map: an empty block overlaps nothing.
std::optional<std::vector<vbf::BlockToPack>> ReadBlocks(const Reporter& reporter, const std::string& folder,
                                                     const std::vector<BlockFile>& files) {
    std::vector<vbf::BlockToPack> blocks;
    for (const BlockFile& file : files) {
        std::optional<std::vector<unsigned char>> data =
            ReadBlockFile(reporter, folder, file.path, file.path.filename().u8string(), file.address);
        if (!data) return std::nullopt;
        blocks.push_back({file.address, std::move(*data)});
    }
    std::vector<vbf::DataBlock> placed;
    for (const vbf::BlockToPack& block : blocks) placed.push_back({block.address, nullptr, block.data.size(), nullptr});
    for (const vbf::Overlap& overlap : vbf::FindOverlaps(placed)) {  // numbered from 1
        reporter.Complain(folder, Warning(BlocksOverlap(files[overlap.earlier - 1].path.filename().u8string(),
                                               files[overlap.block - 1].path.filename().u8string())));
    }
    return blocks;
}

// Where the output goes when -o names none: the folder's real name with .vbf, beside the
// folder as it was named ("ecu/" and "x/link-to-ecu" give "ecu.vbf" and "x/ecu.vbf"), or
// beside its real path where the name is no name ("." in the folder gives "../ecu.vbf").
std::string DefaultOutput(std::string folder, const fs::path& real) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    const fs::path named = fs::u8path(folder);
    const fs::path output = fs::u8path(real.filename().u8string() + ".vbf");
    if (named.filename().empty() || named.filename() == "." || named.filename() == "..") {
        std::error_code error;
        const fs::path beside = fs::proximate(real.parent_path() / output, error);
        return (error ? real.parent_path() / output : beside).u8string();
    }
    return (named.parent_path() / output).u8string();
}

// The output, unless it would replace one of the inputs or a file not named with -o.
std::optional<std::string> OutputOf(const Reporter& reporter, const PackOptions& options,
                                    const FolderContents& unpacked) {
    const std::string output = options.output.value_or(DefaultOutput(options.folder, unpacked.real));
    if (output == kToStandardOutput) return output;
    const fs::path path = fs::u8path(output);
    std::vector<fs::path> inputs = {unpacked.header};
    for (const BlockFile& block : unpacked.blocks) inputs.push_back(block.path);
    if (options.privateKey) inputs.push_back(fs::u8path(*options.privateKey));
    for (const fs::path& input : inputs) {
        if (vbf::IsSameFile(path, input)) {
            reporter.Complain(options.folder, PackOutputIsInput(output));
            return std::nullopt;
        }
    }
    std::error_code error;
    if (!options.output && fs::symlink_status(path, error).type() != fs::file_type::not_found) {
        reporter.Complain(options.folder, PackOutputExists(output));
        return std::nullopt;
    }
    return output;
}

}  // namespace

bool Repack(const Reporter& reporter, const PackOptions& options, const vbf::PrivateKey* key) {
    const std::string& folder = options.folder;
    const std::optional<FolderContents> unpacked = ListFolder(reporter, folder);
    if (!unpacked) return false;
    std::optional<std::string> header = ReadHeaderFile(reporter, folder, unpacked->header, vbf::UnpackedFolder::kHeaderFileName);
    std::optional<std::vector<vbf::BlockToPack>> blocks = ReadBlocks(reporter, folder, unpacked->blocks);
    if (!header || !blocks) return false;
    const std::optional<std::string> output = OutputOf(reporter, options, *unpacked);
    if (!output) return false;
    std::optional<std::string> text = WithSets(reporter, options, folder, vbf::UnpackedFolder::kHeaderFileName, std::move(*header));
    return text &&
           PackAndWrite(reporter, options, key, folder, vbf::UnpackedFolder::kHeaderFileName, std::move(*text), std::move(*blocks), *output);
}
