#pragma once
// Changes to a header's statements, made in place: every byte that the change does not touch
// stays as it was (comments, order, blanks, line ends).
#include <optional>
#include <string>
#include <string_view>

namespace vbf {

// The header with `value` in place of the value written in the first statement of `name`;
// where it has none, with "name = value;" added on a line of its own before the "}" that ends
// the header, indented as the statement before it and with the header's line ends. None when
// the header has no such end.
std::optional<std::string> SetStatement(std::string_view header, std::string_view name, std::string_view value);

// Whether "name = value;" reads back as one statement of that name with that value, so that
// setting it cannot break the header: the name a word of letters, digits and "_", the value
// anything a header holds (quoted strings, lists in braces) on one line, without a ";" or
// brace of its own. A line end (CR or LF) never stands in a value: a statement set is one
// line of the header.
bool PlaceableStatement(std::string_view name, std::string_view value);

// The header without its statements of `name`; a statement alone on its line goes with the
// line.
std::string RemoveStatements(std::string_view header, std::string_view name);

}  // namespace vbf
