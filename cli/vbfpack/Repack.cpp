#include "cli/vbfpack/Repack.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/common/CommonWords.h"
#include "cli/common/KeyFile.h"
#include "cli/vbfpack/VbfpackWords.h"
#include "vbf/format/ContainerPacker.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/format/HeaderEdit.h"
#include "vbf/format/Signature.h"
#include "vbf/platform/FileIdentity.h"
#include "vbf/platform/FileSystem.h"
#include "vbf/readers/TextRecordReader.h"
#include "vbf/writers/MemoryMap.h"
#include "vbf/writers/OutputFile.h"
#include "vbf/writers/StreamSink.h"
#include "vbf/writers/UnpackedFolder.h"

namespace fs = std::filesystem;

std::optional<std::vector<unsigned char>> ReadWholeFile(const Reporter& reporter, const std::string& who,
                                                        const fs::path& path, const SizeRule& refusal) {
    const auto refused = [&](std::uint64_t size) {
        const std::optional<std::string> why = refusal ? refusal(size) : std::nullopt;
        if (why) reporter.Complain(who, *why);
        return why.has_value();
    };
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        const std::uintmax_t size = fs::file_size(path, error);
        if (!error && refused(size)) return std::nullopt;
    }
    error.clear();  // said below, where the file cannot be read
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(vbf::platform::OpenForReading(path, error), std::fclose);
    std::vector<unsigned char> bytes;
    if (file) {
        unsigned char chunk[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
            if (refused(bytes.size() + std::uint64_t{got})) return std::nullopt;
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        if (std::ferror(file.get())) error = vbf::platform::LastError();
    }
    if (!error) return bytes;
    // Said of the file itself, or of the folder that holds it.
    reporter.Complain(who,
                      path.u8string() == who ? ReadRefusal(error) : CannotReadFile(path.filename().u8string(), error));
    return std::nullopt;
}

std::optional<std::string> ReadHeaderFile(const Reporter& reporter, const std::string& who, const fs::path& path,
                                          const std::string& what) {
    const std::optional<std::vector<unsigned char>> bytes = ReadWholeFile(reporter, who, path, [&](std::uint64_t size) {
        return size > vbf::kLongestHeader ? std::optional<std::string>(HeaderTooLong(what)) : std::nullopt;
    });
    if (!bytes) return std::nullopt;
    return std::string(vbf::WithoutByteOrderMark({reinterpret_cast<const char*>(bytes->data()), bytes->size()}));
}

std::optional<std::vector<unsigned char>> ReadBlockFile(const Reporter& reporter, const std::string& who,
                                                        const fs::path& path, const std::string& what,
                                                        std::uint32_t address) {
    constexpr std::uint64_t kAddresses = std::uint64_t{1} << 32;
    return ReadWholeFile(reporter, who, path, [&](std::uint64_t size) -> std::optional<std::string> {
        if (size >= kAddresses) return BlockTooLarge(what);  // more than a block's length can say
        if (address + size > kAddresses) return PastTheTop(what);
        return std::nullopt;
    });
}

namespace {

// A block's file as the folder holds it.
struct BlockFile {
    fs::path path;
    std::uint32_t address;
};

// What the folder holds, in the blocks' order; none when it holds anything else (said).
struct FolderContents {
    fs::path real;  // the folder's canonical path
    fs::path header;
    std::vector<BlockFile> blocks;
};

// Why `entry` of the folder whose canonical path is `real` is not read; none where it is a
// regular file in the folder, itself or through links that stay in the folder. Nothing is
// opened to find out: a FIFO would wait for a writer, and a device may never end.
std::optional<std::string> NotReadable(const fs::path& real, const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().u8string();
    std::error_code error;
    if (entry.is_symlink(error)) {
        const fs::path target = fs::weakly_canonical(entry.path(), error);
        const fs::path within = target.lexically_relative(real);
        if (!error && (within.empty() || *within.begin() == "..")) return LinkOutOfFolder(name, target.u8string());
    }
    const fs::file_status status = entry.status(error);  // of where the links lead
    if (error) return CannotReadFile(name, error);
    if (status.type() != fs::file_type::regular) return NotARegularFile(name);
    return std::nullopt;
}

std::optional<FolderContents> ListFolder(const Reporter& reporter, const std::string& folder) {
    FolderContents found;
    std::map<std::size_t, BlockFile> byPlace;
    std::error_code error;
    found.real = fs::canonical(fs::u8path(folder), error);
    fs::directory_iterator entries;
    if (!error) entries = fs::directory_iterator(found.real, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        const std::string name = entry.path().filename().u8string();
        const std::optional<vbf::UnpackedFolder::NamedBlock> named = vbf::UnpackedFolder::ReadBlockFileName(name);
        if (name != kHeaderFile && !named) {
            reporter.Complain(folder, NotABlockFile(name));
            return std::nullopt;
        }
        if (const std::optional<std::string> refusal = NotReadable(found.real, entry)) {
            reporter.Complain(folder, *refusal);
            return std::nullopt;
        }
        if (!named) {
            found.header = entry.path();
        } else if (const auto [taken, added] = byPlace.emplace(named->index, BlockFile{entry.path(), named->address});
                   !added) {
            const std::string other = taken->second.path.filename().u8string();
            reporter.Complain(folder, SamePlace(std::min(other, name), std::max(other, name)));
            return std::nullopt;
        }
    }
    if (error) {
        reporter.Complain(folder, CannotListFolder(error));
        return std::nullopt;
    }
    if (found.header.empty()) {
        reporter.Complain(folder, kNoHeaderFile);
        return std::nullopt;
    }
    for (auto& [place, block] : byPlace) found.blocks.push_back(std::move(block));
    return found;
}

// The blocks read, each within 32-bit addresses. Blocks that overlap are packed each whole, as
// the folder holds them and as a file can (vbf2bin unpacks such a file), with a warning by the
// rule of the memory map: an empty block overlaps nothing.
std::optional<std::vector<vbf::BlockToPack>> ReadBlocks(const Reporter& reporter, const std::string& folder,
                                                     const std::vector<BlockFile>& files) {
    std::vector<vbf::BlockToPack> blocks;
    for (const BlockFile& file : files) {
        std::optional<std::vector<unsigned char>> data =
            ReadBlockFile(reporter, folder, file.path, file.path.filename().u8string(), file.address);
        if (!data) return std::nullopt;
        blocks.push_back({file.address, std::move(*data)});
    }
    std::vector<vbf::DataBlock> placed;
    for (const vbf::BlockToPack& block : blocks) placed.push_back({block.address, nullptr, block.data.size(), nullptr});
    for (const vbf::Overlap& overlap : vbf::FindOverlaps(placed)) {  // numbered from 1
        reporter.Complain(folder, Warning(BlocksOverlap(files[overlap.earlier - 1].path.filename().u8string(),
                                               files[overlap.block - 1].path.filename().u8string())));
    }
    return blocks;
}

// Where the output goes when -o names none: the folder's real name with .vbf, beside the
// folder as it was named ("ecu/" and "x/link-to-ecu" give "ecu.vbf" and "x/ecu.vbf"), or
// beside its real path where the name is no name ("." in the folder gives "../ecu.vbf").
std::string DefaultOutput(std::string folder, const fs::path& real) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    const fs::path named = fs::u8path(folder);
    const fs::path output = fs::u8path(real.filename().u8string() + ".vbf");
    if (named.filename().empty() || named.filename() == "." || named.filename() == "..") {
        std::error_code error;
        const fs::path beside = fs::proximate(real.parent_path() / output, error);
        return (error ? real.parent_path() / output : beside).u8string();
    }
    return (named.parent_path() / output).u8string();
}

// The output, unless it would replace one of the inputs or a file not named with -o.
std::optional<std::string> OutputOf(const Reporter& reporter, const PackOptions& options,
                                    const FolderContents& unpacked) {
    const std::string output = options.output.value_or(DefaultOutput(options.folder, unpacked.real));
    if (output == kToStandardOutput) return output;
    const fs::path path = fs::u8path(output);
    std::vector<fs::path> inputs = {unpacked.header};
    for (const BlockFile& block : unpacked.blocks) inputs.push_back(block.path);
    if (options.privateKey) inputs.push_back(fs::u8path(*options.privateKey));
    for (const fs::path& input : inputs) {
        if (vbf::IsSameFile(path, input)) {
            reporter.Complain(options.folder, PackOutputIsInput(output));
            return std::nullopt;
        }
    }
    std::error_code error;
    if (!options.output && fs::symlink_status(path, error).type() != fs::file_type::not_found) {
        reporter.Complain(options.folder, PackOutputExists(output));
        return std::nullopt;
    }
    return output;
}

std::error_code Write(vbf::ByteSink& sink, const vbf::PackedContainer& packed, std::uint64_t& size) {
    if (const std::error_code error = sink.Write(packed.header.data(), packed.header.size())) return error;
    size = packed.header.size();
    for (const std::vector<unsigned char>& block : packed.blocks) {
        if (const std::error_code error = sink.Write(block.data(), block.size())) return error;
        size += block.size();
    }
    return sink.Commit();
}

}  // namespace

std::unique_ptr<vbf::PrivateKey> ReadPrivateKey(const Reporter& reporter, const std::string& file) {
    const std::optional<std::string> pem = ReadKeyFile(reporter, file);
    if (!pem) return nullptr;
    std::string why;
    std::unique_ptr<vbf::PrivateKey> key = vbf::PrivateKey::FromPem(*pem, why);
    if (!key) {
        reporter.Complain(file, NotAPrivateKey(why));
    } else if (key->Bits() != vbf::kTableKeyBits) {
        reporter.Complain(file, KeySizeUnfit(key->Bits(), vbf::kTableKeyBits));
        return nullptr;
    }
    return key;
}

std::optional<std::pair<std::string, std::string>> ParseSet(const Reporter& reporter, const std::string& argument) {
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) {
        reporter.ComplainOfUsage(SetWithoutValue(argument));
        return std::nullopt;
    }
    std::pair<std::string, std::string> statement{argument.substr(0, equals), argument.substr(equals + 1)};
    for (const char* derived : {"file_checksum", "verification_block_length", "verification_block_root_hash"}) {
        if (statement.first == derived) {
            reporter.ComplainOfUsage(SetOfDerivedStatement(derived));
            return std::nullopt;
        }
    }
    if (!vbf::PlaceableStatement(statement.first, statement.second)) {
        const bool twoLines = statement.second.find_first_of("\r\n") != std::string::npos;
        reporter.ComplainOfUsage(twoLines ? SetValueOnTwoLines(statement.first) : SetNotPlaceable(argument));
        return std::nullopt;
    }
    return statement;
}

std::optional<std::string> WithSets(const Reporter& reporter, const PackOptions& options, const std::string& who,
                                    const std::string& headerName, std::string header) {
    for (const auto& [name, value] : options.sets) {
        std::optional<std::string> set = vbf::SetStatement(header, name, value);
        if (!set) {
            reporter.Complain(who, PackRefusal(vbf::PackProblem::HeaderUnclosed, headerName));
            return std::nullopt;
        }
        header = std::move(*set);
    }
    return header;
}

bool PackAndWrite(const Reporter& reporter, const PackOptions& options, const vbf::PrivateKey* key,
                  const std::string& who, const std::string& headerName, std::string header,
                  std::vector<vbf::BlockToPack> blocks, const std::string& output) {
    const vbf::PackedContainer packed =
        vbf::PackContainer(std::move(header), std::move(blocks), {key, options.signAs, options.dropSignature});
    if (packed.problem != vbf::PackProblem::None) {
        reporter.Complain(who, PackRefusal(packed.problem, headerName));
        return false;
    }
    for (const std::string& statement : packed.droppedSignatures) {
        reporter.Complain(who, Warning(SignatureDropped(statement)));
    }
    std::uint64_t size = 0;
    std::error_code error;
    const std::unique_ptr<vbf::ByteSink> sink = vbf::OpenOutput(output, error);
    if (error || (error = Write(*sink, packed, size))) {
        reporter.Complain(who, CannotWrite(output, error));
        return false;
    }
    if (output != kToStandardOutput) std::cout << Converted(who, output, size) << '\n';  // else the data is there
    return true;
}

bool Repack(const Reporter& reporter, const PackOptions& options, const vbf::PrivateKey* key) {
    const std::string& folder = options.folder;
    const std::optional<FolderContents> unpacked = ListFolder(reporter, folder);
    if (!unpacked) return false;
    std::optional<std::string> header = ReadHeaderFile(reporter, folder, unpacked->header, kHeaderFile);
    std::optional<std::vector<vbf::BlockToPack>> blocks = ReadBlocks(reporter, folder, unpacked->blocks);
    if (!header || !blocks) return false;
    const std::optional<std::string> output = OutputOf(reporter, options, *unpacked);
    if (!output) return false;
    std::optional<std::string> text = WithSets(reporter, options, folder, kHeaderFile, std::move(*header));
    return text &&
           PackAndWrite(reporter, options, key, folder, kHeaderFile, std::move(*text), std::move(*blocks), *output);
}
