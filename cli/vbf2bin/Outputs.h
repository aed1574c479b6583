#pragma once
// What the conversion and the report need of the outputs: their names, the writers'
// settings, whether the format holds the data, the overlaps that a warning names, and the
// block files put in place.
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/vbf2bin/Formats.h"
#include "vbf/writers/MemoryMap.h"
#include "cli/vbf2bin/Options.h"
#include "vbf/writers/OutputFile.h"
#include "vbf/writers/SplitWriter.h"

// The overlaps among `blocks` at their stored addresses (their data may be null): each block
// that replaced data of an earlier one, placed there or, `inImage`, where the flat image
// places them.
std::vector<vbf::Overlap> OverlapsOf(const std::vector<vbf::DataBlock>& blocks, bool inImage);
// Each of the overlaps among `blocks`, described as DescribeOverlap (Vbf2binWords.h) does.
std::vector<std::string> DescribeOverlaps(const std::vector<vbf::DataBlock>& blocks, bool inImage);

// The image's output name for `file`: what -O names, or the input's base name in the output
// folder with the format's extension.
std::string SingleOutputName(const Options& options, const std::string& file);

// Why the format cannot hold data from `start` to `end`, or nothing.
std::string FormatRefusal(const Options& options, std::uint64_t start, std::uint64_t end);

// How the run's format writes `output` of `file`.
WriterSettings SettingsFor(const Options& options, const std::string& file, const std::string& output);

// The size of an output written, as far as it can be known (standard output's cannot).
std::uint64_t SizeOf(const std::string& output);

// The output of `file` and its folder, without the format's ending: what -O names, or the
// input's base name in the output folder.
std::string Stem(const Options& options, const std::string& file);

// Puts the files of the blocks written in their places; why they are not, or nothing.
std::string CommitBlockFiles(vbf::SplitWriter& writer);
