#include "vbf/platform/FileIdentity.h"
#include "vbf/platform/FileSystem.h"
#include "vbf/platform/Paths.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace vbf::platform {

namespace {

std::error_code LastWindowsError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

}  // namespace

std::FILE* OpenForReading(const std::filesystem::path& path, std::error_code& error) {
    std::FILE* const file = _wfopen(path.c_str(), L"rb");
    error = file ? std::error_code() : LastError();
    return file;
}

// In the user's folder for temporary files: the C library's tmpfile makes its files in the
// root of the drive, where a user may not write.
std::FILE* OpenTemporaryFile(std::error_code& error) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        return nullptr;
    }
    static unsigned attempt = 0;
    for (int tries = 0; tries < 100; ++tries) {
        const std::wstring name = L"vbf2bin-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++attempt) + L".tmp";
        const int descriptor = _wopen((folder / name).c_str(),
                                      _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY,
                                      _S_IREAD | _S_IWRITE);
        if (descriptor < 0 && errno == EEXIST) {
            continue;
        }
        std::FILE* const file = descriptor < 0 ? nullptr : _fdopen(descriptor, "w+b");
        error = file ? std::error_code() : LastError();
        if (!file && descriptor >= 0) {
            _close(descriptor);
        }
        return file;
    }
    error = std::make_error_code(std::errc::file_exists);
    return nullptr;
}

std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& error) {
    const int descriptor =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    std::FILE* const file = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
    error = file ? std::error_code() : LastError();
    if (!file && descriptor >= 0) {
        _close(descriptor);
    }
    return file;
}

std::error_code WriteAt(std::FILE* file, std::uint64_t offset, const void* data, std::size_t size) {
    if (_fseeki64(file, static_cast<__int64>(offset), SEEK_SET) != 0 || std::fwrite(data, 1, size, file) != size) {
        return LastError();
    }
    return {};
}

// Windows copies ranges between files only through the process.
std::error_code CopyRange(std::FILE*, std::uint64_t, std::FILE*, std::uint64_t, std::uint64_t,
                          std::uint64_t& copied) {
    copied = 0;
    return {};
}

std::error_code SeekTo(std::FILE* file, std::uint64_t offset) {
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0 ? std::error_code() : LastError();
}

// Not kept: the new file takes the access rights that its folder passes on. A file whose own
// rights say otherwise is rare on the desktop, and the read-only attribute refuses the
// replacement altogether.
std::error_code TakePermissions(const std::filesystem::path&, std::FILE*) { return {}; }

std::error_code SyncToDisk(std::FILE* file) {
    return _commit(_fileno(file)) == 0 ? std::error_code() : LastError();
}

std::error_code RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, bool durable) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
    if (!MoveFileExW(from.c_str(), to.c_str(), flags)) {
        return LastWindowsError();
    }
    return {};
}

std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), 0)) {  // without MOVEFILE_REPLACE_EXISTING: an existing name fails
        return LastWindowsError();
    }
    return {};
}

void SetBinaryMode(std::FILE* stream) {
    std::fflush(stream);  // what was written in the old mode goes out in it
    _setmode(_fileno(stream), _O_BINARY);
}

}  // namespace vbf::platform

namespace vbf {

const PathRules kHostPathRules = PathRules::Windows;

// Through the ANSI code page, as the system's own 8-bit calls read a name.
std::filesystem::path PathFromNarrow(const std::string& path) {
    if (path.empty()) return {};
    const int size = static_cast<int>(path.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), length);
    return std::filesystem::path(wide);
}

namespace {

std::optional<FileIdentity> IdentityOfHandle(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information)) {
        return std::nullopt;
    }
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    // Folders open only with backup semantics; nothing is read or written.
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const std::optional<FileIdentity> identity = IdentityOfHandle(file);
    CloseHandle(file);
    return identity;
}

std::optional<FileIdentity> IdentityOf(std::FILE* file) {
    const intptr_t handle = _get_osfhandle(_fileno(file));
    if (handle == -1) {
        return std::nullopt;
    }
    return IdentityOfHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace vbf
