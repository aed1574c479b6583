/*
 * Reads vbfpack's input files whole into memory, refusing any whose size breaks a rule.
 * ReadWholeFile asks the rule about a regular file's size before reading it, then again as each 64
 * KiB chunk arrives, so a pipe or a growing file is refused as soon as it passes the bound.
 * ReadHeaderFile and ReadBlockFile wrap it with their own rules. Every refusal or read error is
 * complained of as of `who`, and the caller gets none.
 */
#include "cli/vbfpack/InputFiles.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>

#include "cli/common/CommonWords.h"
#include "cli/vbfpack/VbfpackWords.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/platform/FileSystem.h"
#include "vbf/readers/TextRecordReader.h"

namespace fs = std::filesystem;

std::optional<std::vector<unsigned char>> ReadWholeFile(const Reporter& reporter, const std::string& who,
                                                        const fs::path& path, const SizeRule& refusal) {
    // Complains and returns true only when a rule is given and it yields a reason; with the
    // default empty rule nothing is refused.
    const auto refused = [&](std::uint64_t size) {
        const std::optional<std::string> why = refusal ? refusal(size) : std::nullopt;
        if (why) reporter.Complain(who, *why);
        return why.has_value();
    };
    std::error_code error;
    // Only a regular file's size is known up front; if file_size fails, `error` is set and this
    // early check is skipped.
    if (fs::is_regular_file(path, error)) {
        const std::uintmax_t size = fs::file_size(path, error);
        if (!error && refused(size)) return std::nullopt;
    }
    // Errors from the status and size queries are dropped, so only the open and the reads below
    // decide what is reported.
    error.clear();  // said below, where the file cannot be read
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(vbf::platform::OpenForReading(path, error), std::fclose);
    std::vector<unsigned char> bytes;
    if (file) {
        unsigned char chunk[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
            // The total with this chunk is checked before the chunk is kept, and summed in 64 bits
            // so it cannot wrap.
            if (refused(bytes.size() + std::uint64_t{got})) return std::nullopt;
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        // fread returns 0 both at end of file and on error; ferror tells the two apart.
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
        // Refuses only sizes above kLongestHeader, so a header of exactly that length is read.
        return size > vbf::kLongestHeader ? std::optional<std::string>(HeaderTooLong(what)) : std::nullopt;
    });
    if (!bytes) return std::nullopt;
    // The byte order mark is dropped after reading, so it still counts towards the size bound.
    return std::string(vbf::WithoutByteOrderMark({reinterpret_cast<const char*>(bytes->data()), bytes->size()}));
}

std::optional<std::vector<unsigned char>> ReadBlockFile(const Reporter& reporter, const std::string& who,
                                                        const fs::path& path, const std::string& what,
                                                        std::uint32_t address) {
    constexpr std::uint64_t kAddresses = std::uint64_t{1} << 32;
    return ReadWholeFile(reporter, who, path, [&](std::uint64_t size) -> std::optional<std::string> {
        // A size of 2^32 or more is refused first. Then the end must not pass 2^32: at address
        // 0xFFFFFF00, 256 bytes end exactly at 2^32 and pass, while 257 are past the top. The
        // uint32 address is widened by the uint64 size, so the sum cannot wrap.
        if (size >= kAddresses) return BlockTooLarge(what);  // more than a block's length can say
        if (address + size > kAddresses) return PastTheTop(what);
        return std::nullopt;
    });
}
