/*
 * Checks used while reading a container: counting differing bytes between two buffers, and finding
 * the "vbf" signature in the header's text.
 */
#include "vbf/format/Container.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vbf {

namespace {

constexpr std::string_view kSignature = "vbf";

}  // namespace

unsigned char CountMismatches(const unsigned char* a, const unsigned char* b, std::uint32_t count) {
    unsigned char mismatches = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each differing byte adds one, with no early exit.
        mismatches += a[i] != b[i];
    }
    return mismatches;
}

bool HeaderHasSignature(const unsigned char* input, std::uint64_t headerEnd) {
    const auto* text = reinterpret_cast<const char*>(input);
    const void* nul = std::memchr(text, 0, headerEnd);
    // With no NUL within headerEnd the whole header is searched; a NUL at the first byte leaves an
    // empty view that never matches.
    const std::size_t searched = nul ? static_cast<const char*>(nul) - text : headerEnd;
    return std::string_view(text, searched).find(kSignature) != std::string_view::npos;
}

}  // namespace vbf
