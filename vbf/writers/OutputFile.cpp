#include "vbf/writers/OutputFile.h"

#include <cerrno>
#include <chrono>
#include <random>
#include <string>

#include "vbf/platform/FileSystem.h"

namespace fs = std::filesystem;

namespace vbf {

namespace {

// Links are followed this far, as the systems themselves do, so that a loop ends.
constexpr int kMaxLinks = 40;
// Names tried before giving up when other files keep taking them.
constexpr int kNameAttempts = 100;


// The file that writing `target` means: where its chain of links ends.
std::error_code ResolveLinks(fs::path target, fs::path& destination) {
    for (int links = 0;; ++links) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(target, error);
        if (status.type() != fs::file_type::symlink) {
            if (fs::exists(status) && !fs::is_regular_file(status)) {
                return fs::is_directory(status) ? std::make_error_code(std::errc::is_a_directory)
                                                : make_error_code(FileError::NotARegularFile);
            }
            destination = std::move(target);
            return {};
        }
        if (links == kMaxLinks) {
            return FileError::TooManyLinks;
        }
        const fs::path link = fs::read_symlink(target, error);
        if (error) {
            return error;
        }
        target = target.parent_path() / link;
    }
}

// Whether something is at `path`, or whether that cannot be told.
bool MayExist(const fs::path& path) {
    std::error_code unknown;
    return fs::exists(path, unknown) || unknown;
}

std::string RandomTag() {
    static std::mt19937_64 generator = [] {
        std::random_device device;
        const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        return std::mt19937_64(device() ^ static_cast<std::uint64_t>(now));
    }();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string tag(8, '0');
    std::uint64_t bits = generator();
    for (char& digit : tag) {
        digit = kDigits[bits & 15];
        bits >>= 4;
    }
    return tag;
}

}  // namespace

fs::path TemporaryNameIn(const fs::path& folder) { return folder / (".tessarin-" + RandomTag() + ".tmp"); }

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Abandon() noexcept {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::error_code ignored;  // nothing more can be done about a file that will not go
        fs::remove(temporary_, ignored);
        temporary_.clear();
    }
}

std::error_code OutputFile::Open(const fs::path& target) {
    Abandon();
    durable_ = false;
    if (const std::error_code error = ResolveLinks(target, destination_)) {
        return error;
    }
    std::error_code error;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const fs::path candidate = TemporaryNameIn(destination_.parent_path());
        file_ = platform::CreateNewFile(candidate, error);
        if (file_) {
            temporary_ = candidate;
            return TakeTargetsPermissions();
        }
        if (error != std::errc::file_exists) {
            break;
        }
    }
    return error;
}

// From the start, so that the bytes are never readable by more users than the file they
// replace lets read it.
std::error_code OutputFile::TakeTargetsPermissions() {
    if (!MayExist(destination_)) {
        return {};
    }
    const std::error_code error = platform::TakePermissions(destination_, file_);
    if (error) {
        Abandon();
    }
    return error;
}

std::error_code OutputFile::Write(const void* data, std::size_t size) {
    if (!file_) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
        const std::error_code error = platform::LastError();
        Abandon();
        return error;
    }
    return {};
}

std::error_code OutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (!file_) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    if (const std::error_code error = platform::WriteAt(file_, offset, data, size)) {
        Abandon();
        return error;
    }
    return {};
}

std::error_code OutputFile::CopyAt(std::uint64_t offset, std::FILE* input, std::uint64_t inputOffset,
                                   std::uint64_t length, std::uint64_t& copied) {
    copied = 0;
    if (!file_) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    if (const std::error_code error = platform::CopyRange(input, inputOffset, file_, offset, length, copied)) {
        Abandon();
        return error;
    }
    return {};
}

std::error_code OutputFile::Commit() {
    if (const std::error_code error = Finish()) {
        return error;
    }
    return Publish(Release());
}

std::error_code OutputFile::Finish() {
    if (!file_) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    std::error_code error;
    if (std::fflush(file_) != 0) {
        error = platform::LastError();
    } else if (MayExist(destination_)) {
        // It replaces a file: on the disk before it takes the old one's place. A new output
        // goes into place unsynced, as a copy would: nothing of the user's is at stake then.
        durable_ = true;
        error = platform::SyncToDisk(file_);
    }
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (!error && closed != 0) {
        error = platform::LastError();
    }
    if (error) {
        Abandon();
    }
    return error;
}

FinishedOutput OutputFile::Release() {
    if (file_ || temporary_.empty()) {  // not finished, or released already: nothing to hand over
        return {};
    }
    FinishedOutput finished{destination_, temporary_.filename().native(), durable_};
    temporary_.clear();
    return finished;
}

std::error_code Publish(const FinishedOutput& output) {
    if (output.destination.empty() || output.temporaryName.empty()) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    const std::error_code error = platform::RenameOver(output.Temporary(), output.destination, output.durable);
    if (error) {
        Discard(output);
    }
    return error;
}

void Discard(const FinishedOutput& output) noexcept {
    if (output.destination.empty() || output.temporaryName.empty()) {  // nothing, or the target itself
        return;
    }
    std::error_code ignored;  // nothing more can be done about a file that will not go
    fs::remove(output.Temporary(), ignored);
}

std::error_code WriteFileSafely(const fs::path& target, const void* data, std::size_t size) {
    OutputFile output;
    std::error_code error = output.Open(target);
    if (!error) {
        error = output.Write(data, size);
    }
    if (!error) {
        error = output.Commit();
    }
    return error;
}

const std::error_category& FileErrorCategory() {
    static const struct : std::error_category {
        const char* name() const noexcept override { return "vbf file"; }
        std::string message(int value) const override {
            switch (static_cast<FileError>(value)) {
            case FileError::NotARegularFile:
                return "not a regular file, and only a regular file is ever replaced";
            case FileError::TooManyLinks:
                return "too many levels of symbolic links";
            }
            return "unknown error";
        }
    } category;
    return category;
}

}  // namespace vbf
