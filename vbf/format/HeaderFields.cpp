#include "vbf/format/HeaderFields.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace vbf {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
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

// Calls `visit` with the text of each statement in turn, comments left out, until it
// returns true.
template <class Visit>
void ForEachStatement(std::string_view header, Visit visit) {
    std::string statement;  // the text of the statement being read
    bool quoted = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        const char next = i + 1 < header.size() ? header[i + 1] : '\0';
        if (quoted || c == '"') {
            quoted = quoted ? c != '"' : true;
            statement += c;
        } else if (c == '/' && next == '/') {
            i = std::min(header.find('\n', i), header.size()) - 1;
        } else if (c == '/' && next == '*') {
            i = std::min(header.find("*/", i + 2), header.size() - 2) + 1;
            statement += ' ';
        } else if (c == ';' || c == '{' || c == '}') {
            if (visit(std::string_view(statement))) {
                return;
            }
            statement.clear();
        } else {
            statement += c;
        }
    }
}

}  // namespace

std::optional<std::string> FindHeaderField(std::string_view header, std::string_view name) {
    std::optional<std::string> value;
    ForEachStatement(header, [&](std::string_view statement) {
        value = AssignedValue(statement, name);
        return value.has_value();
    });
    return value;
}

std::vector<std::string> FindHeaderFields(std::string_view header, std::string_view name) {
    std::vector<std::string> values;
    ForEachStatement(header, [&](std::string_view statement) {
        if (auto value = AssignedValue(statement, name)) {
            values.push_back(std::move(*value));
        }
        return false;
    });
    return values;
}

std::optional<std::uint32_t> ReadNumber(std::string_view text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits(hex ? text.substr(2) : text);
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    const unsigned long long number = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno != 0 || number > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

std::optional<std::uint32_t> ReadHeaderNumber(std::string_view value) {
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    return ReadNumber(quoted ? value.substr(1, value.size() - 2) : value);
}

}  // namespace vbf
