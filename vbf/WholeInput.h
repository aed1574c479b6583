#pragma once
// Reading a whole input file into memory.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "vbf/FileSystem.h"
#include "vbf/LargeBuffer.h"
#include "vbf/Status.h"

namespace vbf {

struct WholeInput {
    Status status = Status::Ok;  // Ok, OpenFailed, ReadFailed, EmptyFile or FileTooLarge
    std::error_code error;       // the system's reason, for OpenFailed and ReadFailed
    LargeArray data;             // `length` bytes
    std::uint64_t length = 0;
};

// Reads `path` whole. Files of `sizeLimit` bytes or more are refused before anything is
// allocated; a file that grows while it is read gives the bytes it had when measured.
WholeInput ReadInputFile(const std::filesystem::path& path, std::uint64_t sizeLimit);

// Reads `stream` (standard input, a pipe) to its end, in binary mode; inputs of `sizeLimit`
// bytes or more are refused once that many have arrived.
WholeInput ReadStream(std::FILE* stream, std::uint64_t sizeLimit);

// An input that cannot be read twice, copied into a temporary file that goes when closed.
struct SpooledInput {
    Status status = Status::Ok;  // Ok, ReadFailed, or OpenFailed: no temporary file to keep it
    std::error_code error;       // the system's reason, for ReadFailed and OpenFailed
    platform::OpenedFile file;   // at its start
    std::uint64_t length = 0;
};

// Copies `stream` to its end into a temporary file of the system's.
SpooledInput SpoolStream(std::FILE* stream);

}  // namespace vbf
