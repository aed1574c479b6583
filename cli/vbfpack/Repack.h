#pragma once
// vbfpack's work: a container packed again from a folder that `vbf2bin -f unpack` wrote, and
// perhaps edited since, or packed from a header and data files (PackFromFiles.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/common/Reporter.h"
#include "vbf/format/ContainerPacker.h"
#include "vbf/format/Signature.h"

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

// The statement of a --set argument "NAME=VALUE"; none, said as a usage error, where it has
// no "=", would not read back as one statement, or names one that the data decides.
std::optional<std::pair<std::string, std::string>> ParseSet(const Reporter& reporter, const std::string& argument);

// The key of --private-key; none when it cannot be read or holds none (said through `reporter`).
std::unique_ptr<vbf::PrivateKey> ReadPrivateKey(const Reporter& reporter, const std::string& file);

// Reports through `reporter` why nothing was written, and warnings; prints the output made. `key`, if
// any, signs the file anew where its signed data changed.
bool Repack(const Reporter& reporter, const PackOptions& options, const vbf::PrivateKey* key);

// What both ways of packing share. Messages are said as of `who`, the header's refusals as of
// `headerName` within it (empty: `who` is the header's file).
// Why a file of `size` bytes, or of at least that many, is refused; none where it is not.
using SizeRule = std::function<std::optional<std::string>(std::uint64_t size)>;
// The bytes of `path`; none when it cannot be read, or `refusal` refuses its size (said). A
// regular file is refused by its size before it is read, anything else as it passes it.
std::optional<std::vector<unsigned char>> ReadWholeFile(const Reporter& reporter, const std::string& who,
                                                        const std::filesystem::path& path,
                                                        const SizeRule& refusal = {});
// A header's text, `path`, at most as long as vbf2bin reads a header, without the byte order
// mark that an editor may put before it; none when it is not that (said, the file named as
// `what`).
std::optional<std::string> ReadHeaderFile(const Reporter& reporter, const std::string& who,
                                          const std::filesystem::path& path, const std::string& what);
// The data of a block at `address`, `path`: within 32-bit addresses and shorter than 4 GiB,
// refused by its size before it is read; none when it is not that (said, the file named as
// `what`).
std::optional<std::vector<unsigned char>> ReadBlockFile(const Reporter& reporter, const std::string& who,
                                                        const std::filesystem::path& path, const std::string& what,
                                                        std::uint32_t address);
// `header` with the --set statements in it; none where it does not close (said).
std::optional<std::string> WithSets(const Reporter& reporter, const PackOptions& options, const std::string& who,
                                    const std::string& headerName, std::string header);
// Packs `header` and `blocks`, in file order, into `output`, put in place only whole.
bool PackAndWrite(const Reporter& reporter, const PackOptions& options, const vbf::PrivateKey* key,
                  const std::string& who, const std::string& headerName, std::string header,
                  std::vector<vbf::BlockToPack> blocks, const std::string& output);
