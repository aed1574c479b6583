#pragma once
// vbf2bin's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/common/Reporter.h"
#include "cli/vbf2bin/Formats.h"
#include "vbf/codecs/Decoders.h"
#include "vbf/format/ContainerReader.h"

// vbf2bin, as its messages name it, and its usage.
extern const ProgramIdentity kVbf2binProgram;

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
// or --version, 2 after a usage error (reported through `reporter`).
struct ParsedOptions {
    std::optional<Options> options;
    int exitStatus = 0;
};
ParsedOptions ParseOptions(const Reporter& reporter, int argc, char** argv);

// Whether `argument`, as typed (-O, --output), is one of vbf2bin's options that take a value,
// as the parser of ParseOptions declares them.
bool IsOptionWithValue(const std::string& argument);

// How vbf2bin reads every file: the header as its braces say, the data decoded within the
// run's memory limit, and verified.
vbf::ReadOptions ReadingOptions(const Options& options);
