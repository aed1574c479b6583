/*
 * Scans header text one character at a time, gathering each statement's text without comments, and
 * checks it for `name = value` at each terminator. Quoted text is copied as it is, so terminators
 * and comment marks inside quotes do not count. Numbers are checked digit by digit before
 * conversion.
 */
#include "HeaderFields.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace vbf {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // find_last_not_of cannot give npos here, since a non-blank exists at `first`.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::optional<std::string> AssignedValue(std::string_view statement, std::string_view name) {
    statement = Trim(statement);
    if (statement.substr(0, name.size()) != name) {
        return std::nullopt;
    }
    statement = Trim(statement.substr(name.size()));
    if (statement.empty() || statement.front() != '=') {
        return std::nullopt;  // a longer name that starts with this one, or no assignment
    }
    return std::string(Trim(statement.substr(1)));
}

}  // namespace

std::optional<std::string> FindHeaderField(std::string_view header, std::string_view name) {
    std::string statement;  // the text of the statement being read, comments left out
    bool quoted = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        const char next = i + 1 < header.size() ? header[i + 1] : '\0';
        if (quoted || c == '"') {
            // A quote opens quoting; inside, only the next quote closes it, and both quotes stay
            // in the statement.
            quoted = quoted ? c != '"' : true;
            statement += c;
        } else if (c == '/' && next == '/') {
            // Stops just before the newline, or at the last character, so the loop's increment
            // lands on the newline, which then joins the statement as a blank.
            i = std::min(header.find('\n', i), header.size()) - 1;
        } else if (c == '/' && next == '*') {
            // Leaves `i` on the closing slash; an unclosed comment runs to the end. The blank
            // keeps the words on either side apart.
            i = std::min(header.find("*/", i + 2), header.size() - 2) + 1;
            statement += ' ';
        } else if (c == ';' || c == '{' || c == '}') {
            if (auto value = AssignedValue(statement, name)) {
                return value;
            }
            statement.clear();
        } else {
            statement += c;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ReadHeaderNumber(const std::string& value) {
    const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
    const std::string digits = hex ? value.substr(2) : value;
    // This check refuses signs and blanks, which strtoull would accept or skip; a bare "0x" fails
    // as a decimal.
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    const unsigned long long number = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    // errno reports overflow of unsigned long long; the second test refuses values above 32 bits
    // that still fit it.
    if (errno != 0 || number > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

}  // namespace vbf
