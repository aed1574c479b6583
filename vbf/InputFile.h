#pragma once
// Reading a whole input file into memory.
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "LargeBuffer.h"
#include "Status.h"

namespace vbf {

struct InputFile {
    Status status = Status::Ok;  // Ok, OpenFailed, ReadFailed, EmptyFile or FileTooLarge
    std::error_code error;       // the system's reason, for OpenFailed and ReadFailed
    LargeArray data;             // `length` bytes
    std::uint64_t length = 0;
};

// Reads `path` whole. Files of `sizeLimit` bytes or more are refused before anything is
// allocated; a file that grows while it is read gives the bytes it had when measured.
InputFile ReadInputFile(const std::filesystem::path& path, std::uint64_t sizeLimit);

// Reads standard input to its end, in binary mode; inputs of `sizeLimit` bytes or more are
// refused once that many have arrived.
InputFile ReadStandardInput(std::uint64_t sizeLimit);

}  // namespace vbf
