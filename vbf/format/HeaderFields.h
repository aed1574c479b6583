#pragma once
// Reads `name = value;` statements from the text header of a VBF container, and the numbers
// written in them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbf {

// The value of the first statement that assigns `name`, as written (quotes kept, blanks
// around it dropped). Statements end at ";" and at braces outside quotes; `//` and `/* */`
// comments are not read, so a name inside a comment or another value is not taken for the
// field, and several statements may share a line.
std::optional<std::string> FindHeaderField(std::string_view header, std::string_view name);
// The values of every statement that assigns `name`, in the header's order, as written; the
// first is the one that counts.
std::vector<std::string> FindHeaderFields(std::string_view header, std::string_view name);

// A number as both the header and vbf2bin's options write one: hexadecimal after "0x" or
// "0X", decimal otherwise, leading zeros included (010 is ten: octal would surprise anyone
// who pads addresses); nothing when it is not one or exceeds 32 bits.
std::optional<std::uint32_t> ReadNumber(std::string_view text);
// A header value written as a number, within double quotes or not.
std::optional<std::uint32_t> ReadHeaderNumber(std::string_view value);

}  // namespace vbf
