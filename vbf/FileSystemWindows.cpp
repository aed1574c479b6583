/*
 * Windows versions of the file operations: creating a file that must not exist yet, flushing it to
 * disk, moving one file over another, and a file's identity by volume and file index. CRT calls
 * report errno and Win32 calls report GetLastError, each in its own error category.
 */
#include "FileIdentity.h"
#include "FileSystem.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

namespace vbf::platform {

namespace {

std::error_code LastCrtError() { return {errno, std::generic_category()}; }
std::error_code LastWindowsError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

}  // namespace

std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& error) {
    // _O_EXCL makes the open fail when the path already exists; _O_NOINHERIT keeps the descriptor
    // from child processes.
    const int descriptor =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    std::FILE* const file = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
    error = file ? std::error_code() : LastCrtError();
    // When _fdopen fails the descriptor is still open and belongs to no FILE, so it is closed
    // here.
    if (!file && descriptor >= 0) {
        _close(descriptor);
    }
    return file;
}

std::error_code SyncToDisk(std::FILE* file) {
    return _commit(_fileno(file)) == 0 ? std::error_code() : LastCrtError();
}

std::error_code ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move has been flushed to disk.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return LastWindowsError();
    }
    return {};
}

}  // namespace vbf::platform

namespace vbf {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    // Folders open only with backup semantics; nothing is read or written.
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known) {
        return std::nullopt;
    }
    // The 64-bit file index is built from its two 32-bit halves and paired with the volume serial
    // number.
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace vbf
