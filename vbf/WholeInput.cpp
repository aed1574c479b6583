/*
 * Gets an input's bytes in one of three ways. A named file is sized with file_size and read in one
 * fread. A stream is read in 64 KiB chunks into a growing vector, then copied into a LargeArray. A
 * stream that cannot be read twice is copied in 512 KiB chunks into a temporary file, which is
 * then rewound. Each result carries a Status and, on system failures, an error_code.
 */
#include "vbf/WholeInput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "vbf/FileSystem.h"

namespace vbf {

WholeInput ReadInputFile(const std::filesystem::path& path, std::uint64_t sizeLimit) {
    WholeInput input;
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
        // A short read counts as ReadFailed. When ferror is not set, the file ended early and
        // errno says nothing, so io_error is reported.
        if (std::fread(input.data.get(), 1, size, file.get()) != size) {
            input.status = Status::ReadFailed;
            input.error = std::ferror(file.get()) ? std::error_code(errno, std::generic_category())
                                                  : std::make_error_code(std::errc::io_error);
        }
    }
    return input;
}

WholeInput ReadStream(std::FILE* stream, std::uint64_t sizeLimit) {
    WholeInput input;
    platform::SetBinaryMode(stream);
    std::vector<unsigned char> bytes;
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    for (;;) {
        const std::size_t had = bytes.size();
        // The vector grows by a chunk, then is trimmed back to what arrived, so it holds exactly
        // the bytes read.
        bytes.resize(had + kChunk);
        const std::size_t got = std::fread(bytes.data() + had, 1, kChunk, stream);
        bytes.resize(had + got);
        // Checked after each chunk, so at most one chunk past the limit is held before refusing.
        if (bytes.size() >= sizeLimit) {
            input.status = Status::FileTooLarge;
            return input;
        }
        // A short read ends the loop at end of file or on an error; ferror below tells which.
        if (got < kChunk) {
            break;
        }
    }
    if (std::ferror(stream)) {
        input.status = Status::ReadFailed;
        input.error = platform::LastError();
    } else if (bytes.empty()) {
        input.status = Status::EmptyFile;
    } else {
        // Copied so that both readers hand back a LargeArray.
        input.data = NewLargeArray(bytes.size());
        input.length = bytes.size();
        std::memcpy(input.data.get(), bytes.data(), bytes.size());
    }
    return input;
}

SpooledInput SpoolStream(std::FILE* stream) {
    SpooledInput spooled;
    spooled.file.reset(platform::OpenTemporaryFile(spooled.error));
    if (!spooled.file) {
        spooled.status = Status::OpenFailed;
        return spooled;
    }
    constexpr std::size_t kChunk = std::size_t{1} << 19;
    const std::unique_ptr<unsigned char[]> chunk(new unsigned char[kChunk]);
    for (;;) {
        const std::size_t got = std::fread(chunk.get(), 1, kChunk, stream);
        // A write that falls short is reported as OpenFailed, the temporary file's status.
        if (got > 0 && std::fwrite(chunk.get(), 1, got, spooled.file.get()) != got) {
            spooled.status = Status::OpenFailed;
            spooled.error = platform::LastError();
            return spooled;
        }
        spooled.length += got;
        if (got < kChunk) {
            break;
        }
    }
    if (std::ferror(stream)) {
        spooled.status = Status::ReadFailed;
        spooled.error = platform::LastError();
    } else if (std::fflush(spooled.file.get()) != 0) {
        spooled.status = Status::OpenFailed;
        spooled.error = platform::LastError();
    } else {
        // Rewound so that the caller reads from the start; a failed seek is also OpenFailed.
        spooled.error = platform::SeekTo(spooled.file.get(), 0);
        spooled.status = spooled.error ? Status::OpenFailed : Status::Ok;
    }
    return spooled;
}

}  // namespace vbf
