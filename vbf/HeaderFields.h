#pragma once
// Reads `name = value;` statements from the text header of a VBF container.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vbf {

// The value of the first statement that assigns `name`, as written (quotes kept, blanks
// around it dropped). Statements end at ";" and at braces outside quotes; `//` and `/* */`
// comments are not read, so a name inside a comment or another value is not taken for the
// field, and several statements may share a line.
std::optional<std::string> FindHeaderField(std::string_view header, std::string_view name);

// A value written as a number: hexadecimal after "0x", decimal otherwise (leading zeros
// included); nothing when it is not one or exceeds 32 bits.
std::optional<std::uint32_t> ReadHeaderNumber(const std::string& value);

}  // namespace vbf
