/*
 * Edits a header's text without rewriting it. Each function scans the header once with
 * HeaderScanner to get the statements' offsets and the "}" that ends the header, then splices only
 * those spans, so the rest stays byte for byte. PlaceableStatement checks that a name and value
 * would read back as one statement.
 */
#include "vbf/format/HeaderEdit.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "vbf/format/HeaderFields.h"

namespace vbf {

namespace {

constexpr std::string_view kBlanks = " \t";

bool Blank(std::string_view text) { return text.find_first_not_of(kBlanks) == std::string_view::npos; }

// Where the line holding `at` starts.
std::size_t LineStart(std::string_view header, std::size_t at) {
    // Searching from at - 1 makes a "\n" at `at` belong to the line it ends: in "a\nb", at 2 finds
    // the feed at 1 and gives 2.
    const std::size_t feed = at == 0 ? std::string_view::npos : header.rfind('\n', at - 1);
    return feed == std::string_view::npos ? 0 : feed + 1;
}

struct Scanned {
    std::vector<HeaderStatement> statements;
    std::optional<std::size_t> close;  // of the "}" that ends the header
};

Scanned Scan(std::string_view header) {
    HeaderScanner scanner;
    Scanned scanned;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (scanner.Take(header[i])) {
            scanned.close = i;
            break;
        }
    }
    scanned.statements = scanner.Statements();
    return scanned;
}

}  // namespace

std::optional<std::string> SetStatement(std::string_view header, std::string_view name, std::string_view value) {
    const Scanned scanned = Scan(header);
    std::string edited(header);
    for (const HeaderStatement& statement : scanned.statements) {
        if (statement.name == name) {
            // Only the first statement of that name changes, and only its value's span.
            return edited.replace(statement.valueBegin, statement.valueEnd - statement.valueBegin, value);
        }
    }
    if (!scanned.close) return std::nullopt;
    // The new line ends with CRLF if any line of the header does.
    const std::string lineEnd = header.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::string indent = "  ";
    if (!scanned.statements.empty()) {
        const std::size_t last = scanned.statements.back().begin;
        const std::string_view before = header.substr(LineStart(header, last), last - LineStart(header, last));
        // The last statement's indent is copied only when nothing but blanks precede it on its
        // line; otherwise the indent is two spaces.
        if (Blank(before)) indent = before;
    }
    const std::string statement = indent + std::string(name) + " = " + std::string(value) + ";" + lineEnd;
    const std::size_t closeLine = LineStart(header, *scanned.close);
    // A "}" alone on its line, blanks aside, gets the statement as a line just above it; a "}"
    // after other text gets a line break, then the statement, before it.
    if (Blank(header.substr(closeLine, *scanned.close - closeLine))) return edited.insert(closeLine, statement);
    return edited.insert(*scanned.close, lineEnd + statement);
}

bool PlaceableStatement(std::string_view name, std::string_view value) {
    const auto wordByte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    if (name.empty() || !std::all_of(name.begin(), name.end(), wordByte) || value.empty() ||
        value.find_first_of("\r\n") != std::string_view::npos) {
        return false;
    }
    const std::string probe = "header { " + std::string(name) + " = " + std::string(value) + "; }";
    const Scanned scanned = Scan(probe);
    // The check passes only when the probe closes at its last "}" and reads back as exactly this
    // one statement with this name and value.
    return scanned.close == probe.size() - 1 && scanned.statements.size() == 1 &&
           scanned.statements[0].name == name &&
           probe.substr(scanned.statements[0].valueBegin,
                        scanned.statements[0].valueEnd - scanned.statements[0].valueBegin) == value;
}

std::string RemoveStatements(std::string_view header, std::string_view name) {
    const Scanned scanned = Scan(header);
    std::string edited(header);
    // Going back to front means that erasing one statement leaves the offsets of those before it
    // valid.
    for (auto statement = scanned.statements.rbegin(); statement != scanned.statements.rend(); ++statement) {
        if (statement->name != name) continue;
        std::size_t begin = statement->begin;
        std::size_t end = statement->end;
        const std::size_t lineStart = LineStart(header, begin);
        std::size_t lineEnd = header.find('\n', end);
        lineEnd = lineEnd == std::string_view::npos ? header.size() : lineEnd + 1;
        const std::string_view after = header.substr(end, lineEnd - end);
        // Blanks aside, a statement alone on its line goes with its whole line and its feed.
        if (Blank(header.substr(lineStart, begin - lineStart)) && after.find_first_not_of(" \t\r\n") == std::string_view::npos) {
            begin = lineStart;
            end = lineEnd;
        }
        edited.erase(begin, end - begin);
    }
    return edited;
}

}  // namespace vbf
