#pragma once
// vbf2bin's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/Formats.h"

struct Options {
    std::vector<std::string> files;     // UTF-8; "-" is standard input
    std::string outputFolder;           // -o: outputs go there (empty: the current folder)
    std::optional<std::string> output;  // -O: the one output's path; "-" is standard output
    const Format* format = nullptr;
    unsigned char fill = 0;             // gaps of image and bin
    unsigned lineBytes = 0;             // data bytes per ihex or srec record
    bool verify = true;
    bool info = false;
};

// The options of `argv` (UTF-8), or the exit status when the run ends here: 0 after --help
// or --version, 2 after a usage error (reported on stderr).
struct ParsedOptions {
    std::optional<Options> options;
    int exitStatus = 0;
};
ParsedOptions ParseOptions(int argc, char** argv);
