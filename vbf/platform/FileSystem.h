#pragma once
// The few file operations whose form differs between systems, one unit per system (chosen by
// the build). Failures come back as error codes carrying the system's reason.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace vbf::platform {

// The reason that the C library gave for the failure of its last call (EIO where it gave none).
inline std::error_code LastError() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

// Opens `path` for reading in binary mode.
std::FILE* OpenForReading(const std::filesystem::path& path, std::error_code& error);
// Closes a file opened here when its owner goes.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenedFile = std::unique_ptr<std::FILE, FileCloser>;
// Creates a file for writing and reading in binary mode, in the user's folder for temporary
// files (TMPDIR, TEMP), that goes when it is closed.
std::FILE* OpenTemporaryFile(std::error_code& error);
// Creates `path` for writing in binary mode; fails when anything of that name exists.
std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& error);
// Writes `size` bytes at `offset` of a file that is written only so; the file grows as
// needed, and what it grows by before `offset` reads as zeros.
std::error_code WriteAt(std::FILE* file, std::uint64_t offset, const void* data, std::size_t size);
// Copies `length` bytes of `from` at `fromOffset` to `to` at `toOffset` inside the system,
// without passing them through this process; `copied` tells how many: fewer where `from`
// ends early, 0 (and nothing done) where the system or the file systems cannot.
std::error_code CopyRange(std::FILE* from, std::uint64_t fromOffset, std::FILE* to, std::uint64_t toOffset,
                          std::uint64_t length, std::uint64_t& copied);
// Moves the reading position of `file` to `offset`.
std::error_code SeekTo(std::FILE* file, std::uint64_t offset);
// Gives `file` the permissions (and, where the process may, the owner) of `original`, the
// file it is to replace, where the system and the file system keep them.
std::error_code TakePermissions(const std::filesystem::path& original, std::FILE* file);
// Asks the system to put the file's written bytes on the disk.
std::error_code SyncToDisk(std::FILE* file);
// Puts `from` in the place of `to` in one step: `to` is the old file or the new one, never
// a mix, whatever happens meanwhile. `durable`: the new name is on the disk on return.
std::error_code RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, bool durable);
// Gives `from` (a file or a folder) the name `to`, in one step, only where nothing has that
// name: what is there stays, and the call fails with EEXIST.
std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// Makes `stream` pass bytes through unchanged, whatever mode it was opened in: Windows turns
// line feeds into CR LF pairs in text mode.
void SetBinaryMode(std::FILE* stream);

}  // namespace vbf::platform
