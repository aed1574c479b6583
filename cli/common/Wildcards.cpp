/*
 * Splits a path's last component from its folder and matches names against * and ? with one point
 * to return to: the latest *.
 */
#include "cli/common/Wildcards.h"

bool HoldsWildcard(std::wstring_view text) { return text.find_first_of(L"*?") != std::wstring_view::npos; }

std::size_t FileNameStart(std::wstring_view path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator != std::wstring_view::npos) return separator + 1;
    // Without a separator, a name after a drive such as "C:*.vbf" starts at 2.
    return path.size() >= 2 && path[1] == L':' ? 2 : 0;
}

bool MatchesWildcards(std::wstring_view pattern, std::wstring_view name, bool (*same)(wchar_t, wchar_t)) {
    // The last * seen and where in the name it stands: a mismatch lets it take one more.
    std::size_t star = std::wstring_view::npos, starName = 0;
    std::size_t p = 0, n = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || same(pattern[p], name[n]))) {
            ++p, ++n;
        } else if (star != std::wstring_view::npos) {
            // The last * takes one more character. For example, "*b" on "ab" fails at 'a', then
            // matches 'b'.
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    // Leftover stars match nothing, so "a*" matches "a".
    return p == pattern.size();
}
