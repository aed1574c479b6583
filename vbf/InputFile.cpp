#include "InputFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "FileSystem.h"

namespace vbf {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

InputFile ReadInputFile(const std::filesystem::path& path, std::uint64_t sizeLimit) {
    InputFile input;
    const std::unique_ptr<std::FILE, FileCloser> file(platform::OpenForReading(path, input.error));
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
        if (std::fread(input.data.get(), 1, size, file.get()) != size) {
            input.status = Status::ReadFailed;
            input.error = std::ferror(file.get()) ? std::error_code(errno, std::generic_category())
                                                  : std::make_error_code(std::errc::io_error);
        }
    }
    return input;
}

}  // namespace vbf
