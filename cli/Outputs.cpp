/*
 * Names and writes the outputs of one input file. OutputNames builds a stem from -O, or from the
 * output folder and the input's base name, then adds the format's extension, or for a per-block
 * format one name per block carrying its start address, numbered when addresses repeat.
 * WriteOutputs opens the first name through OutputFile, writes every block into an ImageWriter
 * sized to the furthest masked block end, and commits it. A failed open or commit becomes a
 * "cannot write" message in the result.
 */
#include "Outputs.h"

#include <algorithm>
#include <filesystem>

#include "ImageWriter.h"
#include "LoadedInput.h"
#include "OutputFile.h"
#include "Paths.h"

namespace {

// Output names are the folder followed directly by the file name, so the folder needs a
// separator at its end.
std::string OutputPrefix(std::string folder) {
    const bool windows = vbf::kHostPathRules == vbf::PathRules::Windows;
    // On Windows a folder that already ends in "\", "/" or a drive's ":" ("C:") needs nothing
    // added; "out" becomes "out\".
    const std::string separators = windows ? "\\/:" : "/";
    // An empty folder stays empty, so names are relative to the current folder.
    if (!folder.empty() && separators.find(folder.back()) == std::string::npos) {
        folder += windows ? '\\' : '/';
    }
    return folder;
}

std::uint64_t ImageLength(const std::vector<vbf::DecodedBlock>& blocks) {
    std::uint64_t length = 0;
    for (const vbf::DecodedBlock& block : blocks) {
        // The length is the furthest masked end: blocks at masked 0x100 with 0x20 bytes and at 0
        // with 0x10 bytes give 0x120; no blocks give 0.
        length = std::max(length, (block.data.address & vbf::kImageAddressMask) + block.data.length);
    }
    return length;
}

std::string CannotWrite(const std::string& output, const std::error_code& error) {
    return "cannot write " + output + ": " + error.message();
}

}  // namespace

std::vector<std::string> OutputNames(const Options& options, const std::string& file,
                                     const std::vector<vbf::DecodedBlock>& blocks) {
    // Folders end at any separator the system takes, "/" included on Windows; the window
    // program's narrower rule is its own.
    const std::string fileName = std::filesystem::u8path(file).filename().u8string();
    const std::string stem =
        options.output ? *options.output : OutputPrefix(options.outputFolder) + vbf::BaseName(fileName);
    if (!options.format->oneFilePerBlock) {
        // -O names the output exactly, with no extension added.
        return {options.output ? *options.output : stem + options.format->extension};
    }
    std::vector<std::string> names;
    std::vector<std::uint32_t> taken;  // start addresses named so far
    for (const vbf::DecodedBlock& block : blocks) {
        const std::uint32_t address = block.data.address;
        // Counts earlier blocks at the same address: two blocks at 0x1000 become stem_00001000 and
        // stem_00001000_2 before the extension.
        const auto repeats = std::count(taken.begin(), taken.end(), address);
        taken.push_back(address);
        // substr(2) drops the "0x" that Hex writes.
        std::string name = stem + "_" + Hex(address, 8).substr(2);
        if (repeats > 0) name += "_" + std::to_string(repeats + 1);
        names.push_back(name + options.format->extension);
    }
    return names;
}

WriteResult WriteOutputs(const Options& options, const std::vector<vbf::DecodedBlock>& blocks,
                         const std::vector<std::string>& outputs) {
    WriteResult result;
    vbf::OutputFile file;
    if (const std::error_code error = file.Open(std::filesystem::u8path(outputs.front()))) {
        result.error = CannotWrite(outputs.front(), error);
        return result;
    }
    const std::uint64_t length = ImageLength(blocks);
    vbf::ImageWriter image(file, length);
    // Blocks are written in file order.
    for (const vbf::DecodedBlock& block : blocks) image.Write(block.data);
    if (const std::error_code error = image.Commit()) {
        result.error = CannotWrite(outputs.front(), error);
        return result;
    }
    // One size is recorded, the image length.
    result.sizes.push_back(length);
    return result;
}
