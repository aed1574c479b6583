#pragma once
// VBF files for the tests, built from their parts.
#include <cstdint>
#include <string>

inline std::string BE32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// One data block as stored: address, length, data, then the trailer (pass fewer than two
// trailer bytes for a cut file).
inline std::string Block(uint32_t address, const std::string& data, const std::string& trailer = std::string(2, '\0')) {
    return BE32(address) + BE32(static_cast<uint32_t>(data.size())) + data + trailer;
}

inline const std::string kHeader = "vbf_version = 2.6;\nheader {\n  sw_part_type = EXE;\n}";
