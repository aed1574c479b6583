#pragma once
// How vbf2bin speaks of a file: "vbf2bin: FILE: what" on stderr, in English, one line each.
#include <string>
#include <string_view>

void Complain(const std::string& file, const std::string& what);

// `text` (UTF-8) with its control characters written as C escapes (\n, \t, \r, \x1B; \u009B
// for those beyond ASCII) and bytes that are not UTF-8 as \xFF, so that a file name cannot
// break a message's line or steer the terminal; any other text, UTF-8 included, unchanged.
std::string EscapeControls(std::string_view text);
