/*
 * Rebuilds a VBF container from a folder that an unpack wrote. Repack runs the steps in order:
 * ListFolder accepts only the header file and block files named NN_AAAAAAAA.bin and orders the
 * blocks by NN; ReadBlocks loads each one and refuses a block past the 32-bit top or overlapping
 * another; OutputOf picks the output path; WithSets applies the --set statements to the header;
 * PackAndWrite packs and writes. Each step complains on its own and returns nothing or false, and
 * the next step runs only after a success.
 */
#include "cli/Repack.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <system_error>
#include <vector>

#include "cli/Messages.h"
#include "cli/Signatures.h"
#include "vbf/format/ContainerPacker.h"
#include "vbf/format/HeaderEdit.h"
#include "vbf/format/Signature.h"
#include "vbf/platform/FileIdentity.h"
#include "vbf/platform/FileSystem.h"
#include "vbf/writers/OutputFile.h"

namespace fs = std::filesystem;

std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& who, const fs::path& path) {
    std::error_code error;
    // The FILE is closed by fclose when it goes out of scope, on every return path.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(vbf::platform::OpenForReading(path, error), std::fclose);
    std::vector<unsigned char> bytes;
    if (file) {
        // The file is read in 64 KiB chunks until fread returns 0, then ferror tells a read
        // failure from the end of the file.
        unsigned char chunk[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
        if (std::ferror(file.get())) error = vbf::platform::LastError();
    }
    if (!error) return bytes;
    // Said of the file itself, or of the folder that holds it.
    Complain(who, path.u8string() == who ? ReadRefusal(error) : CannotReadFile(path.filename().u8string(), error));
    return std::nullopt;
}

namespace {

// A block's file as the folder holds it.
struct BlockFile {
    fs::path path;
    std::uint32_t address;
};

// What the folder holds, in the blocks' order; none when it holds anything else (said).
struct FolderContents {
    fs::path header;
    std::vector<BlockFile> blocks;
};

std::optional<FolderContents> ListFolder(const std::string& folder) {
    // At most nine decimal digits fit an unsigned long, and exactly eight hex digits fit 32 bits,
    // so both stoul calls below neither throw nor truncate.
    static const std::regex kBlockFile("([0-9]{1,9})_([0-9A-Fa-f]{8})\\.bin");
    FolderContents found;
    std::map<unsigned long, BlockFile> byPlace;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(folder), error)) {
        const std::string name = entry.path().filename().u8string();
        std::smatch match;
        if (name == kHeaderFile) {
            found.header = entry.path();
        } else if (std::regex_match(name, match, kBlockFile) && entry.is_regular_file()) {
            const unsigned long place = std::stoul(match[1].str());
            const BlockFile block{entry.path(), static_cast<std::uint32_t>(std::stoul(match[2].str(), nullptr, 16))};
            // "01_..." and "1_..." both claim place 1 and are refused; the two names are sorted so
            // the message does not depend on listing order.
            if (const auto [taken, added] = byPlace.emplace(place, block); !added) {
                const std::string other = taken->second.path.filename().u8string();
                Complain(folder, SamePlace(std::min(other, name), std::max(other, name)));
                return std::nullopt;
            }
        } else {
            Complain(folder, NotABlockFile(name));
            return std::nullopt;
        }
    }
    // The iterator's error, whether from opening the folder or partway through, is checked only
    // after the loop.
    if (error) {
        Complain(folder, CannotListFolder(error));
        return std::nullopt;
    }
    if (found.header.empty()) {
        Complain(folder, kNoHeaderFile);
        return std::nullopt;
    }
    // The map orders blocks by place number, so 2 comes before 10, and gaps such as 01 and 03 are
    // allowed.
    for (auto& [place, block] : byPlace) found.blocks.push_back(std::move(block));
    return found;
}

// The blocks read, each within 32-bit addresses and none overlapping another.
std::optional<std::vector<vbf::BlockToPack>> ReadBlocks(const std::string& folder, const std::vector<BlockFile>& files) {
    std::vector<vbf::BlockToPack> blocks;
    for (const BlockFile& file : files) {
        std::optional<std::vector<unsigned char>> data = ReadWholeFile(folder, file.path);
        if (!data) return std::nullopt;
        // The 64-bit sum cannot wrap: 0xFFFFFFF0 with 0x20 bytes ends past 2^32 and is refused,
        // while a block ending exactly at 2^32 is kept.
        if (file.address + std::uint64_t{data->size()} > std::uint64_t{1} << 32) {
            Complain(folder, PastTheTop(file.path.filename().u8string()));
            return std::nullopt;
        }
        blocks.push_back({file.address, std::move(*data)});
    }
    // In address order, a block that starts before the end of the one before overlaps it.
    std::vector<std::size_t> byAddress(blocks.size());
    // Indexes are sorted rather than the blocks, which keep their place order for packing.
    for (std::size_t i = 0; i < byAddress.size(); ++i) byAddress[i] = i;
    std::stable_sort(byAddress.begin(), byAddress.end(),
                     [&](std::size_t a, std::size_t b) { return blocks[a].address < blocks[b].address; });
    for (std::size_t k = 1; k < byAddress.size(); ++k) {
        const vbf::BlockToPack& before = blocks[byAddress[k - 1]];
        // Comparing neighbours suffices, since the loop stops at the first overlap and the blocks
        // before it are disjoint: a block of 0x100 bytes at 0x1000 ends at 0x1100, so one at
        // 0x10FF overlaps and one at 0x1100 does not.
        if (blocks[byAddress[k]].address < before.address + std::uint64_t{before.data.size()}) {
            Complain(folder, BlocksOverlap(files[byAddress[k - 1]].path.filename().u8string(),
                                           files[byAddress[k]].path.filename().u8string()));
            return std::nullopt;
        }
    }
    return blocks;
}

// The output, unless it would replace one of the inputs or a file not named with -o.
std::optional<std::string> OutputOf(const PackOptions& options, const FolderContents& unpacked) {
    std::string folder = options.folder;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    const std::string output = options.output.value_or(folder + ".vbf");
    const fs::path path = fs::u8path(output);
    std::vector<fs::path> inputs = {unpacked.header};
    for (const BlockFile& block : unpacked.blocks) inputs.push_back(block.path);
    // The private key counts as an input too, so the output never lands on it.
    if (options.privateKey) inputs.push_back(fs::u8path(*options.privateKey));
    for (const fs::path& input : inputs) {
        if (vbf::IsSameFile(path, input)) {
            Complain(options.folder, PackOutputIsInput(output));
            return std::nullopt;
        }
    }
    std::error_code error;
    // Only the default name must not exist; an explicit -o may replace a file, but never an input.
    // symlink_status makes even a dangling link count as existing.
    if (!options.output && fs::symlink_status(path, error).type() != fs::file_type::not_found) {
        Complain(options.folder, PackOutputExists(output));
        return std::nullopt;
    }
    return output;
}

std::error_code Write(const std::string& output, const vbf::PackedContainer& packed, std::uint64_t& size) {
    vbf::OutputFile file;
    if (const std::error_code error = file.Open(fs::u8path(output))) return error;
    if (const std::error_code error = file.Write(packed.header.data(), packed.header.size())) return error;
    // `size` counts the header and then each block written; it is meaningful only when no error is
    // returned.
    size = packed.header.size();
    for (const std::vector<unsigned char>& block : packed.blocks) {
        if (const std::error_code error = file.Write(block.data(), block.size())) return error;
        size += block.size();
    }
    // Committing comes last, after every byte was written.
    return file.Commit();
}

}  // namespace

std::unique_ptr<vbf::PrivateKey> ReadPrivateKey(const std::string& file) {
    const std::optional<std::string> pem = ReadKeyFile(file);
    if (!pem) return nullptr;
    std::string why;
    std::unique_ptr<vbf::PrivateKey> key = vbf::PrivateKey::FromPem(*pem, why);
    // A key that does not parse is reported here; `key` is null then, so returning it gives
    // nullptr.
    if (!key) {
        Complain(file, NotAPrivateKey(why));
    } else if (key->Bits() != vbf::kTableKeyBits) {
        Complain(file, KeySizeUnfit(key->Bits(), vbf::kTableKeyBits));
        return nullptr;
    }
    return key;
}

std::optional<std::pair<std::string, std::string>> ParseSet(const std::string& argument) {
    // Splitting at the first '=' lets values hold '=': "a=b=c" sets a to "b=c"; neither part is
    // trimmed.
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) {
        ComplainOfUsage(SetWithoutValue(argument));
        return std::nullopt;
    }
    std::pair<std::string, std::string> statement{argument.substr(0, equals), argument.substr(equals + 1)};
    // These statements are computed by the packer, so setting them is a usage error.
    for (const char* derived : {"file_checksum", "verification_block_length", "verification_block_root_hash"}) {
        if (statement.first == derived) {
            ComplainOfUsage(SetOfDerivedStatement(derived));
            return std::nullopt;
        }
    }
    if (!vbf::PlaceableStatement(statement.first, statement.second)) {
        ComplainOfUsage(SetNotPlaceable(argument));
        return std::nullopt;
    }
    return statement;
}

std::optional<std::string> WithSets(const PackOptions& options, const std::string& who, const std::string& headerName,
                                    std::string header) {
    for (const auto& [name, value] : options.sets) {
        // Sets are applied in the order given, so a later --set of the same name acts on the
        // header the earlier one produced; any failure is worded as an unclosed header.
        std::optional<std::string> set = vbf::SetStatement(header, name, value);
        if (!set) {
            Complain(who, PackRefusal(vbf::PackProblem::HeaderUnclosed, headerName));
            return std::nullopt;
        }
        header = std::move(*set);
    }
    return header;
}

bool PackAndWrite(const PackOptions& options, const vbf::PrivateKey* key, const std::string& who,
                  const std::string& headerName, std::string header, std::vector<vbf::BlockToPack> blocks,
                  const std::string& output) {
    const vbf::PackedContainer packed =
        vbf::PackContainer(std::move(header), std::move(blocks), {key, options.signAs, options.dropSignature});
    if (packed.problem != vbf::PackProblem::None) {
        Complain(who, PackRefusal(packed.problem, headerName));
        return false;
    }
    // Dropped signatures are warnings only; the file is still written.
    for (const std::string& statement : packed.droppedSignatures) Complain(who, Warning(SignatureDropped(statement)));
    std::uint64_t size = 0;
    if (const std::error_code error = Write(output, packed, size)) {
        Complain(who, CannotWrite(output, error));
        return false;
    }
    // The success line goes to standard output, apart from the complaints on stderr.
    std::cout << Converted(who, output, size) << '\n';
    return true;
}

bool Repack(const PackOptions& options, const vbf::PrivateKey* key) {
    const std::string& folder = options.folder;
    const std::optional<FolderContents> unpacked = ListFolder(folder);
    if (!unpacked) return false;
    const std::optional<std::vector<unsigned char>> header = ReadWholeFile(folder, unpacked->header);
    // Header and blocks are both read before either is checked, so problems with both are reported
    // in one run.
    std::optional<std::vector<vbf::BlockToPack>> blocks = ReadBlocks(folder, unpacked->blocks);
    if (!header || !blocks) return false;
    const std::optional<std::string> output = OutputOf(options, *unpacked);
    if (!output) return false;
    std::optional<std::string> text = WithSets(options, folder, kHeaderFile, std::string(header->begin(), header->end()));
    return text && PackAndWrite(options, key, folder, kHeaderFile, std::move(*text), std::move(*blocks), *output);
}
