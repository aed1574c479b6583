#pragma once
// vbfpack's work: a container packed again from a folder that `vbf2bin -f unpack` wrote, and
// perhaps edited since, or packed from a header and data files (PackFromFiles.h).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vbf/format/ContainerPacker.h"
#include "vbf/format/Signature.h"

// --block ADDRESS:FILE
struct BlockArgument {
    std::uint32_t address;
    std::string file;  // UTF-8
};

struct PackOptions {
    std::string folder;                 // UTF-8
    std::optional<std::string> output;  // -o; by default the folder's name with .vbf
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

// The statement of a --set argument "NAME=VALUE"; none, said as a usage error, where it has
// no "=", would not read back as one statement, or names one that the data decides.
std::optional<std::pair<std::string, std::string>> ParseSet(const std::string& argument);

// The key of --private-key; none when it cannot be read or holds none (said on stderr).
std::unique_ptr<vbf::PrivateKey> ReadPrivateKey(const std::string& file);

// Reports on stderr why nothing was written, and warnings; prints the output made. `key`, if
// any, signs the file anew where its signed data changed.
bool Repack(const PackOptions& options, const vbf::PrivateKey* key);

// What both ways of packing share. Messages are said as of `who`, the header's refusals as of
// `headerName` within it (empty: `who` is the header's file).
// The bytes of `path`; none when it cannot be read (said).
std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& who, const std::filesystem::path& path);
// `header` with the --set statements in it; none where it does not close (said).
std::optional<std::string> WithSets(const PackOptions& options, const std::string& who, const std::string& headerName,
                                    std::string header);
// Packs `header` and `blocks`, in file order, into `output`, put in place only whole.
bool PackAndWrite(const PackOptions& options, const vbf::PrivateKey* key, const std::string& who,
                  const std::string& headerName, std::string header, std::vector<vbf::BlockToPack> blocks,
                  const std::string& output);
