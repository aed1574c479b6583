#pragma once
// The FILE patterns that the Windows entry expands, as plain text: the shells of Windows leave
// * and ? to the program. The file system's part (the search, its case rule) is the entry's.
#include <cstddef>
#include <string_view>

// Whether `text` holds * or ?.
bool HoldsWildcard(std::wstring_view text);

// Where the last path component begins: after the last separator (\ or /), or after the drive
// of "C:*.vbf".
std::size_t FileNameStart(std::wstring_view path);

// Whether `name` matches `pattern` (* any run of characters, ? any one), each other character
// of the pattern matching those that `same` takes for it.
bool MatchesWildcards(std::wstring_view pattern, std::wstring_view name, bool (*same)(wchar_t, wchar_t));
