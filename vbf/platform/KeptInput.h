#pragma once
// Keeping an input that can be read only once: in a temporary file, or in memory.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "vbf/platform/FileSystem.h"
#include "vbf/Status.h"

namespace vbf {

// An input read to its end into memory.
struct WholeInput {
    Status status = Status::Ok;  // Ok or ReadFailed
    std::error_code error;       // the system's reason, for ReadFailed
    std::vector<unsigned char> data;
};

// Reads `stream` (standard input, a pipe) to its end, in binary mode.
WholeInput ReadStream(std::FILE* stream);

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
