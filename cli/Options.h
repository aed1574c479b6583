#pragma once
// vbf2bin's command line.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Formats.h"
#include "vbf/codecs/Decoders.h"
#include "vbf/format/ContainerReader.h"

// The options of vbf2bin and vbfpack that take a value. Written apart from it (-o DIR, not -oDIR
// or --output-dir=DIR), the value is the next argument, whatever it looks like.
inline constexpr std::array<std::string_view, 17> kOptionsWithValue = {
    "-o", "--output-dir", "-O", "--output", "-f", "--format", "--fill", "--line-bytes", "--memory-limit",
    "--public-key", "--private-key", "--sign-as", "--set", "--header", "--block", "--from", "--join-gap",
};

struct Options {
    std::vector<std::string> files;     // UTF-8; "-" is standard input
    std::string outputFolder;           // -o: outputs go there (empty: the current folder)
    std::optional<std::string> output;  // -O: the one output's path; "-" is standard output
    const Format* format = nullptr;
    unsigned char fill = 0;             // gaps of image and bin
    unsigned lineBytes = 0;             // data bytes per ihex or srec record
    bool verify = true;
    std::uint64_t memoryLimit = vbf::kDecoderMemoryLimit;  // of a decoder, in bytes
    std::vector<std::string> publicKeys;                   // PEM files that signatures are checked with
    bool info = false;
    bool json = false;                  // --info writes one JSON document
};

// The options of `argv` (UTF-8), or the exit status when the run ends here: 0 after --help
// or --version, 2 after a usage error (reported on stderr).
struct ParsedOptions {
    std::optional<Options> options;
    int exitStatus = 0;
};
ParsedOptions ParseOptions(int argc, char** argv);

// A --fill byte, written as the header writes numbers; CLI::ValidationError when it is not one.
unsigned char ParseByte(const std::string& text);

// How vbf2bin reads every file: the header as its braces say, the data decoded within the
// run's memory limit, and verified.
vbf::ReadOptions ReadingOptions(const Options& options);
