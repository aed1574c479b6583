/*
 * UnpackedFolder writes the header and each block's data into files of a temporary folder beside
 * the target, made on first need. It keeps one file open at a time and keeps only the first
 * failure in error_, after which every write is skipped. Commit closes the last file and renames
 * the folder to the target only where nothing has that name. The destructor removes a folder that
 * was never committed.
 */
#include "vbf/handlers/UnpackedFolder.h"

#include <charconv>
#include <cstdio>

#include "vbf/writers/OutputFile.h"

namespace fs = std::filesystem;

namespace vbf {

namespace {

// How many fresh temporary names Create tries before it gives up with file_exists.
constexpr int kNameAttempts = 16;
constexpr std::string_view kBlockFileEnding = ".bin";
constexpr std::size_t kAddressDigits = 8;

// A block's place (from 1) as its file's name writes it: at least two digits.
std::string PlaceText(std::size_t place) {
    char text[32];
    // %02zu pads to two digits only: place 7 gives "07", and place 123 gives "123".
    std::snprintf(text, sizeof text, "%02zu", place);
    return text;
}

// The whole of `text` read as a number in `base`; none where anything else is in it.
template <typename Number>
std::optional<Number> ReadWhole(std::string_view text, int base) {
    Number number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    // Every character must be used, so a trailing space or a letter in base 10 is refused; a
    // number too large for Number fails too.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

}  // namespace

UnpackedFolder::UnpackedFolder(fs::path target) : target_(std::move(target)) {}

UnpackedFolder::~UnpackedFolder() {
    Close();
    // The last file is closed first, so it is not held open while the folder is removed.
    if (!committed_ && !temporary_.empty()) {
        std::error_code ignored;  // nothing more can be done about a folder that will not go
        fs::remove_all(temporary_, ignored);
    }
}

std::string UnpackedFolder::BlockFileName(std::size_t index, std::uint32_t address) {
    char hex[16];
    // A 32-bit value always gives eight upper-case digits: index 0 at address 0x8000 names
    // "01_00008000.bin".
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(address));
    return PlaceText(index + 1) + "_" + hex + std::string(kBlockFileEnding);
}

std::optional<UnpackedFolder::NamedBlock> UnpackedFolder::ReadBlockFileName(std::string_view name) {
    const std::size_t underscore = name.find('_');
    // The length test allows exactly eight characters between the first underscore and ".bin":
    // "01_0000800.bin", with seven digits, fails here.
    if (underscore == std::string_view::npos ||
        name.size() != underscore + 1 + kAddressDigits + kBlockFileEnding.size() ||
        name.substr(name.size() - kBlockFileEnding.size()) != kBlockFileEnding) {
        return std::nullopt;
    }
    const std::string_view placeText = name.substr(0, underscore);
    const std::optional<std::size_t> place = ReadWhole<std::size_t>(placeText, 10);
    const std::optional<std::uint32_t> address =
        ReadWhole<std::uint32_t>(name.substr(underscore + 1, kAddressDigits), 16);
    // Only the spelling written: "1" and "001" are not place 01.
    if (!place || *place == 0 || PlaceText(*place) != placeText || !address) return std::nullopt;
    // Names count places from 1, while indexes count from 0.
    return NamedBlock{*place - 1, *address};
}

void UnpackedFolder::HeaderEnds(std::string_view header, const HeaderStatements&, const DataFormat*) {
    // The header's file is opened, written and closed in this one call.
    Create(kHeaderFileName);
    Write(header.data(), header.size());
    Close();
}

void UnpackedFolder::BlockStarts(const BlockInFile& block) {
    // The block's file stays open through its Data calls until BlockEnds or the next Create closes
    // it. blocks_ counts the block even when its file could not be made.
    Create(BlockFileName(block.index, block.address));
    ++blocks_;
}

Status UnpackedFolder::Data(const BlockInFile&, std::uint64_t, const unsigned char* data, std::size_t length) {
    Write(data, length);
    return Status::Ok;
}

Status UnpackedFolder::BlockEnds(const BlockInFile&, const TrailerCheck&) {
    Close();
    return Status::Ok;
}

std::error_code UnpackedFolder::Commit() {
    Close();
    if (error_) return error_;
    // After any failure nothing is renamed, so a partial folder never takes the target's name, and
    // the destructor removes it.
    if (const std::error_code error = platform::RenameNoReplace(temporary_, target_)) return error;
    committed_ = true;
    return {};
}

void UnpackedFolder::Create(const std::string& name) {
    Close();
    if (error_) return;
    // Once temporary_ is set this loop is skipped, and later files go into the same folder.
    // create_directory returns false without an error when the name exists, so the next attempt
    // draws another name.
    for (int attempt = 0; temporary_.empty() && attempt < kNameAttempts; ++attempt) {
        const fs::path candidate = TemporaryNameIn(target_.parent_path());
        if (fs::create_directory(candidate, error_)) temporary_ = candidate;
        if (error_) return;
    }
    if (temporary_.empty()) {
        error_ = std::make_error_code(std::errc::file_exists);
        return;
    }
    // On failure CreateNewFile sets error_ and file_ stays empty, so Write does nothing.
    file_.reset(platform::CreateNewFile(temporary_ / name, error_));
}

void UnpackedFolder::Write(const void* data, std::size_t length) {
    // Zero-length writes are skipped, so an empty block still leaves an empty file.
    if (error_ || !file_ || length == 0) return;
    if (std::fwrite(data, 1, length, file_.get()) != length) error_ = platform::LastError();
}

void UnpackedFolder::Close() {
    // release hands the stream to fclose, so the OpenedFile deleter does not close it again. A
    // failing close is kept only when no failure came before.
    if (file_ && std::fclose(file_.release()) != 0 && !error_) error_ = platform::LastError();
}

}  // namespace vbf
