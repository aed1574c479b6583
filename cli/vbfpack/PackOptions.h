#pragma once
// vbfpack's command line: a folder that `vbf2bin -f unpack` wrote, or a header and data files,
// and how the container is to be signed and written.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/common/Reporter.h"

// vbfpack, as its messages name it, and its usage.
extern const ProgramIdentity kVbfpackProgram;

// The output that -o names to write to standard output.
inline constexpr char kToStandardOutput[] = "-";

// --block ADDRESS:FILE
struct BlockArgument {
    std::uint32_t address;
    std::string file;  // UTF-8
};

struct PackOptions {
    std::string folder;                 // UTF-8
    std::optional<std::string> output;  // -o, "-" for standard output; by default the folder's real name with
                                        // .vbf, beside it
    bool dropSignature = false;         // the signature statements go when the signed data changed
    std::optional<std::string> privateKey;  // PEM file that signs anew
    std::string signAs = "sw_signature_dev";  // the statement that takes the new signature
    std::vector<std::pair<std::string, std::string>> sets;  // --set: header statements, in order
    // Packing from files instead of a folder.
    std::optional<std::string> header;  // --header
    std::vector<BlockArgument> blocks;  // --block, each a block of its own
    std::vector<std::string> from;      // --from: Intel HEX, S-records or VBF files
    std::uint32_t joinGap = 0;          // --join-gap: their runs closer than this become one block
    unsigned char fill = 0xFF;          // --fill: what fills the gaps so joined
};

// The options of `argv` (UTF-8), or the exit status when the run ends here: 0 after --help
// or --version, 2 after a usage error (reported through `reporter`).
struct ParsedPackOptions {
    std::optional<PackOptions> options;
    int exitStatus = 0;
};
ParsedPackOptions ParsePackOptions(const Reporter& reporter, int argc, char** argv);

// Whether `argument`, as typed (-o, --block), is one of vbfpack's options that take a value,
// as the parser of ParsePackOptions declares them.
bool IsPackOptionWithValue(const std::string& argument);
