#include "cli/common/Reporter.h"

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace {

// How long a UTF-8 sequence that starts with `lead` is; 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The length of the UTF-8 sequence that starts `text`, or 0 where none does: a stray
// continuation byte, a sequence cut short, an overlong or surrogate form, or one past U+10FFFF.
std::size_t Utf8SequenceAt(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const std::size_t length = SequenceLength(byte(0));
    if (length == 0 || length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    const unsigned char lead = byte(0);
    const unsigned char second = length > 1 ? byte(1) : 0;
    const bool outOfRange = (lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
                            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F);
    return outOfRange ? 0 : length;
}

std::string Escape(const char* format, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The escape of the character `sequence` (one valid UTF-8 sequence), or nothing when it is
// not a control character.
std::string ControlEscape(std::string_view sequence) {
    const unsigned char lead = static_cast<unsigned char>(sequence[0]);
    switch (lead) {
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    default: break;
    }
    if (lead < 0x20 || lead == 0x7F) {
        return Escape("\\x%02X", lead);
    }
    const unsigned char second = sequence.size() == 2 ? static_cast<unsigned char>(sequence[1]) : 0;
    if (lead == 0xC2 && second < 0xA0) {  // U+0080 to U+009F
        return Escape("\\u%04X", second);
    }
    return {};
}

}  // namespace

void Reporter::Complain(const std::string& file, const std::string& what) const {
    std::cerr << program_.name << ": " << EscapeControls(file) << ": " << EscapeControls(what) << '\n';
}

void Reporter::ComplainOfUsage(const std::string& error) const {
    std::cerr << program_.name << ": " << EscapeControls(error) << '\n' << program_.usage;
}

std::string Warning(const std::string& what) { return "warning: " + what; }

std::string EscapeControls(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text.substr(i));
        if (length == 0) {
            escaped += Escape("\\x%02X", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        const std::string_view sequence = text.substr(i, length);
        const std::string control = ControlEscape(sequence);
        escaped += control.empty() ? sequence : std::string_view(control);
        i += length;
    }
    return escaped;
}

std::string Hex(std::uint64_t value, int digits) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}
