/*
 * Reads an input whole into one large buffer, reporting the outcome in InputFile's status and
 * error code. A named file is measured first, so too large or empty files are refused before any
 * allocation. Standard input cannot be measured, so it is gathered in 64 KiB chunks into a vector
 * and copied into the buffer at the end.
 */
#include "InputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "FileSystem.h"

namespace vbf {

InputFile ReadInputFile(const std::filesystem::path& path, std::uint64_t sizeLimit) {
    InputFile input;
    const platform::OpenedFile file(platform::OpenForReading(path, input.error));
    if (!file) {
        input.status = Status::OpenFailed;
        return input;
    }
    // Refused here by its size: a folder, a device, a pipe.
    const std::uintmax_t size = std::filesystem::file_size(path, input.error);
    if (input.error) {
        input.status = Status::ReadFailed;
    } else if (size >= sizeLimit) {
        input.status = Status::FileTooLarge;
    } else if (size == 0) {
        input.status = Status::EmptyFile;
    } else {
        input.data = NewLargeArray(size);
        input.length = size;
        // A short read is a failure: ferror tells a system error apart from the file ending early,
        // which gets a generic I/O error.
        if (std::fread(input.data.get(), 1, size, file.get()) != size) {
            input.status = Status::ReadFailed;
            input.error = std::ferror(file.get()) ? std::error_code(errno, std::generic_category())
                                                  : std::make_error_code(std::errc::io_error);
        }
    }
    return input;
}

InputFile ReadStandardInput(std::uint64_t sizeLimit) {
    InputFile input;
    platform::SetBinaryMode(stdin);
    std::vector<unsigned char> bytes;
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kChunk);
        const std::size_t got = std::fread(bytes.data() + had, 1, kChunk, stdin);
        bytes.resize(had + got);
        // Checked after each chunk, so less than sizeLimit plus one chunk is held before refusing.
        if (bytes.size() >= sizeLimit) {
            input.status = Status::FileTooLarge;
            return input;
        }
        // A short chunk means end of input or an error, told apart by ferror below.
        if (got < kChunk) {
            break;
        }
    }
    if (std::ferror(stdin)) {
        input.status = Status::ReadFailed;
        input.error = std::error_code(errno, std::generic_category());
    } else if (bytes.empty()) {
        input.status = Status::EmptyFile;
    } else {
        input.data = NewLargeArray(bytes.size());
        input.length = bytes.size();
        std::memcpy(input.data.get(), bytes.data(), bytes.size());
    }
    return input;
}

}  // namespace vbf
