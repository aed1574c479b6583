#include "vbf/platform/FileIdentity.h"
#include "vbf/platform/FileSystem.h"
#include "vbf/platform/Paths.h"

#include <algorithm>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace vbf::platform {

std::FILE* OpenForReading(const std::filesystem::path& path, std::error_code& error) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    error = file ? std::error_code() : LastError();
    return file;
}

// In the folder that TMPDIR names (the C library's tmpfile always takes /tmp), and without a
// name from the start: nothing is left behind whatever happens.
std::FILE* OpenTemporaryFile(std::error_code& error) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        return nullptr;
    }
    std::string name = (folder / "vbf2bin-XXXXXX").string();
    const int descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = LastError();
        return nullptr;
    }
    unlink(name.c_str());
    std::FILE* const file = fdopen(descriptor, "w+b");
    error = file ? std::error_code() : LastError();
    if (!file) {
        close(descriptor);
    }
    return file;
}

std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& error) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::FILE* const file = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    error = file ? std::error_code() : LastError();
    if (!file && descriptor >= 0) {
        close(descriptor);
    }
    return file;
}

std::error_code WriteAt(std::FILE* file, std::uint64_t offset, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = pwrite(fileno(file), bytes, size, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        bytes += written;
        offset += static_cast<std::uint64_t>(written);
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

std::error_code CopyRange(std::FILE* from, std::uint64_t fromOffset, std::FILE* to, std::uint64_t toOffset,
                          std::uint64_t length, std::uint64_t& copied) {
    copied = 0;
#if defined(__linux__)
    auto fromAt = static_cast<off64_t>(fromOffset);
    auto toAt = static_cast<off64_t>(toOffset);
    // A call moves at most what size_t counts: on 32-bit systems, less than 4 GiB.
    constexpr std::uint64_t kLargestMove = std::uint64_t{1} << 30;
    while (copied < length) {
        const std::size_t wanted = static_cast<std::size_t>(std::min(length - copied, kLargestMove));
        const ssize_t moved = copy_file_range(fileno(from), &fromAt, fileno(to), &toAt, wanted, 0);
        if (moved < 0 && errno == EINTR) continue;
        // Nothing moved: the input ends here, or the file system copies nothing without saying
        // why. Either way the caller reads on from here and finds out which.
        if (moved == 0) return {};
        if (moved < 0) {
            // Some file systems refuse: before the first byte, the caller then passes the bytes
            // itself.
            const bool refused = errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP;
            return copied == 0 && refused ? std::error_code() : LastError();
        }
        copied += static_cast<std::uint64_t>(moved);
    }
#else
    (void)from, (void)fromOffset, (void)to, (void)toOffset, (void)length;
#endif
    return {};
}

std::error_code SeekTo(std::FILE* file, std::uint64_t offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 ? std::error_code() : LastError();
}

std::error_code TakePermissions(const std::filesystem::path& original, std::FILE* file) {
    struct stat status;
    if (stat(original.c_str(), &status) != 0) {
        return {};  // gone meanwhile: nothing to take
    }
    const int descriptor = fileno(file);
    // The owner first, since a change of owner clears the set-id bits. Only a privileged
    // process may give the file away; another keeps the group where it is a member of it.
    [[maybe_unused]] const bool ownerKept = fchown(descriptor, status.st_uid, status.st_gid) == 0 ||
                                            fchown(descriptor, static_cast<uid_t>(-1), status.st_gid) == 0;
    // A file system without permissions (FAT, some network shares) refuses to keep them.
    if (fchmod(descriptor, status.st_mode & 07777) != 0 && errno != EPERM && errno != ENOTSUP) {
        return LastError();
    }
    return {};
}

std::error_code SyncToDisk(std::FILE* file) {
    return fsync(fileno(file)) == 0 ? std::error_code() : LastError();
}

std::error_code RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, bool durable) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return LastError();
    }
    if (!durable) {
        return {};
    }
    // The new name is on the disk only once the folder that holds it is. A folder that cannot
    // be opened or synced takes nothing from the replacement itself, which has happened.
    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
    return {};
}

std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    // A file system that cannot refuse in the rename itself: the name is looked for first.
    std::error_code error;
    if (std::filesystem::symlink_status(to, error).type() != std::filesystem::file_type::not_found) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) return LastError();
    return {};
}

// POSIX streams have no text mode.
void SetBinaryMode(std::FILE*) {}

}  // namespace vbf::platform

namespace vbf {

const PathRules kHostPathRules = PathRules::Posix;

std::filesystem::path PathFromNarrow(const std::string& path) { return std::filesystem::path(path); }

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> IdentityOf(std::FILE* file) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino};
}

}  // namespace vbf
