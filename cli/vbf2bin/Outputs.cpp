#include "cli/vbf2bin/Outputs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/common/CommonWords.h"
#include "cli/vbf2bin/Vbf2binWords.h"
#include "vbf/writers/OutputFile.h"
#include "vbf/platform/Paths.h"
#include "vbf/writers/SplitWriter.h"

namespace fs = std::filesystem;

namespace {

// Output names are the folder followed directly by the file name, so the folder needs a
// separator at its end.
std::string OutputPrefix(std::string folder) {
    const bool windows = vbf::kHostPathRules == vbf::PathRules::Windows;
    const std::string separators = windows ? "\\/:" : "/";
    if (!folder.empty() && separators.find(folder.back()) == std::string::npos) {
        folder += windows ? '\\' : '/';
    }
    return folder;
}

// Folders end at any separator the system takes, "/" included on Windows; the window
// program's narrower rule is its own.
std::string FileBaseName(const std::string& file) { return vbf::BaseName(fs::u8path(file).filename().u8string()); }

}  // namespace

// The output and its folder, without the format's ending: what -O names, or the input's
// base name in the output folder.
std::string Stem(const Options& options, const std::string& file) {
    return options.output ? *options.output : OutputPrefix(options.outputFolder) + FileBaseName(file);
}

WriterSettings SettingsFor(const Options& options, const std::string& file, const std::string& output) {
    return {options.fill, options.lineBytes, FileBaseName(output == "-" ? file : output)};
}

std::uint64_t SizeOf(const std::string& output) {
    std::error_code unknown;
    return output == "-" ? 0 : fs::file_size(fs::u8path(output), unknown);
}

std::string CommitBlockFiles(vbf::SplitWriter& writer) {
    const std::error_code error = writer.Commit();
    if (!error) {
        return {};
    }
    if (writer.FailedTarget().empty()) {
        return CannotReadBlockFiles(error);
    }
    return CannotWrite(writer.FailedTarget().u8string(), error);
}

std::vector<vbf::Overlap> OverlapsOf(const std::vector<vbf::DataBlock>& blocks, bool inImage) {
    return inImage ? vbf::FindOverlaps(vbf::BlocksAtImageOffsets(blocks)) : vbf::FindOverlaps(blocks);
}

std::vector<std::string> DescribeOverlaps(const std::vector<vbf::DataBlock>& blocks, bool inImage) {
    std::vector<std::string> described;
    for (const vbf::Overlap& overlap : OverlapsOf(blocks, inImage)) {
        described.push_back(DescribeOverlap(blocks, overlap, inImage));
    }
    return described;
}

std::string FormatRefusal(const Options& options, std::uint64_t start, std::uint64_t end) {
    switch (options.format->check(start, end)) {
    case vbf::Status::SpanTooLarge:
        return SpanTooLarge(start, end - 1);
    case vbf::Status::AddressTooHigh:
        return AddressTooHigh(options.format->name);
    default:
        return {};
    }
}

std::string SingleOutputName(const Options& options, const std::string& file) {
    return options.output ? *options.output : Stem(options, file) + options.format->extension;
}
