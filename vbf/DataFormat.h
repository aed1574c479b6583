#pragma once
// How a container's blocks store their data, from the header's data_format_identifier: the
// high nibble names a compression, the low nibble an encryption.
#include <cstdint>
#include <string>

#include "vbf/Status.h"

namespace vbf {

enum class Compression { Stored, Lzss, Lzma };

struct DataFormat {
    Status status = Status::Ok;   // Ok, EncryptedData or UnknownCompression
    std::string written;          // the statement's value as written; "0x00" when absent
    std::uint32_t identifier = 0;
    Compression compression = Compression::Stored;
};

}  // namespace vbf
