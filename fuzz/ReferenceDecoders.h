#pragma once
// Decoders of whole blocks, written apart from the library's streaming ones so that the fuzz
// targets can compare them: LZSS straight from its bit layout, one bit and one byte at a
// time with a real ring; LZMA by liblzma in one call over the whole stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vbf/Status.h"

struct ReferenceDecoding {
    // Ok, CorruptCompressedData or DecoderNeedsMoreMemory; Ok too where the data was cut.
    vbf::Status status = vbf::Status::Ok;
    std::vector<unsigned char> data;  // what decodes before any failure
    bool passed = false;              // the data went on past `most`, and was cut there
};

ReferenceDecoding ReferenceLzss(const unsigned char* stored, std::size_t length, std::uint64_t most);
ReferenceDecoding ReferenceLzma(const unsigned char* stored, std::size_t length, std::uint64_t most,
                                std::uint64_t memoryLimit);
