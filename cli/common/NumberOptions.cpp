/*
 * Turns option text into numbers through vbf::ReadNumber, throwing CLI::ValidationError when it
 * reads none or, for a byte, reads more than 0xFF.
 */
#include "cli/common/NumberOptions.h"

#include <CLI/CLI.hpp>

#include <optional>

#include "cli/common/CommonWords.h"
#include "vbf/format/HeaderFields.h"

unsigned char ParseByte(const std::string& option, const std::string& text) {
    const std::optional<std::uint32_t> value = vbf::ReadNumber(text);
    if (!value || *value > 0xFF) {
        throw CLI::ValidationError(option, NotAByte(text));
    }
    return static_cast<unsigned char>(*value);
}

std::uint32_t ParseCount(const std::string& option, const std::string& text) {
    const std::optional<std::uint32_t> count = vbf::ReadNumber(text);
    // This error takes the message alone, which names the option itself.
    if (!count) throw CLI::ValidationError(NotACount(option, text));
    return *count;
}
