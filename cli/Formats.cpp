#include "Formats.h"

namespace {

// name, extension, real addresses, fills, default fill, line bytes (default, most), one file per block
constexpr Format kFormats[] = {
    {"image", ".bin", false, true, 0x00, 0, 0, false},
    {"bin", ".bin", true, true, 0xFF, 0, 0, false},
    {"ihex", ".hex", true, false, 0, 16, 255, false},
    {"srec", ".srec", true, false, 0, 32, 250, false},
    {"split", ".bin", true, false, 0, 0, 0, true},
};

}  // namespace

std::vector<std::string> FormatNames() {
    std::vector<std::string> names;
    for (const Format& format : kFormats) names.emplace_back(format.name);
    return names;
}

const Format* FindFormat(std::string_view name) {
    for (const Format& format : kFormats) {
        if (name == format.name) return &format;
    }
    return nullptr;
}
