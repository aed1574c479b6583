/*
 * Writes a parsed file as a folder, with header.txt and one .bin per block, inside a temporary
 * folder next to the target. Commit renames it to the target, and the destructor removes it if
 * that never happened. The first failure stays in error_: later creates and writes do nothing, and
 * Commit returns that failure.
 */
#include "vbf/writers/UnpackedFolder.h"

#include <cstdio>

#include "vbf/writers/OutputFile.h"

namespace fs = std::filesystem;

namespace vbf {

namespace {

constexpr int kNameAttempts = 16;

}  // namespace

UnpackedFolder::UnpackedFolder(fs::path target) : target_(std::move(target)) {}

UnpackedFolder::~UnpackedFolder() {
    Close();
    if (!committed_ && !temporary_.empty()) {
        std::error_code ignored;  // nothing more can be done about a folder that will not go
        fs::remove_all(temporary_, ignored);
    }
}

std::string UnpackedFolder::BlockFileName(std::size_t index, std::uint32_t address) {
    char name[32];
    // Index 0 at 0x8000 gives "01_00008000.bin"; numbering starts at 01.
    std::snprintf(name, sizeof name, "%02zu_%08X.bin", index + 1, static_cast<unsigned>(address));
    return name;
}

void UnpackedFolder::HeaderEnds(std::string_view header, const DataFormat*) {
    Create("header.txt");
    Write(header.data(), header.size());
    Close();
}

void UnpackedFolder::BlockStarts(const BlockInFile& block) {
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
    // committed_ stays false on failure, so the destructor still removes the temporary folder.
    if (const std::error_code error = platform::RenameNoReplace(temporary_, target_)) return error;
    committed_ = true;
    return {};
}

void UnpackedFolder::Create(const std::string& name) {
    Close();
    if (error_) return;
    // Only the first Create makes the folder; a name already taken returns false without error, so
    // another name is tried.
    for (int attempt = 0; temporary_.empty() && attempt < kNameAttempts; ++attempt) {
        const fs::path candidate = TemporaryNameIn(target_.parent_path());
        if (fs::create_directory(candidate, error_)) temporary_ = candidate;
        if (error_) return;
    }
    if (temporary_.empty()) {
        error_ = std::make_error_code(std::errc::file_exists);
        return;
    }
    file_.reset(platform::CreateNewFile(temporary_ / name, error_));
}

void UnpackedFolder::Write(const void* data, std::size_t length) {
    // file_ is null when Create failed.
    if (error_ || !file_ || length == 0) return;
    if (std::fwrite(data, 1, length, file_.get()) != length) error_ = platform::LastError();
}

void UnpackedFolder::Close() {
    // release first so file_ never closes it again; an earlier failure keeps precedence.
    if (file_ && std::fclose(file_.release()) != 0 && !error_) error_ = platform::LastError();
}

}  // namespace vbf
