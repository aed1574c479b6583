#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/common/CommonWords.h"
#include "cli/common/Entry.h"
#include "cli/common/FileArguments.h"
#include "cli/common/Reporter.h"
#include "cli/common/Wildcards.h"

namespace {

std::string Utf8(std::wstring_view text) {
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(length > 0 ? length : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

// Case-insensitive, as the file system compares names; the exact names decide between those
// that differ in case only, so that every run takes the files in the same order.
bool ListedBefore(const std::wstring& a, const std::wstring& b) {
    const int folded = CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE);
    return folded != CSTR_EQUAL ? folded == CSTR_LESS_THAN : a < b;
}

// Whether two characters of names are the same to the file system, which ignores case.
bool SameIgnoringCase(wchar_t a, wchar_t b) { return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL; }

// The names of the files (folders left out) that `pattern` matches in its folder, sorted.
// A search that the system refuses sets `error`; matching nothing is no error. The system
// also matches the short 8.3 names that some volumes keep (*.vbf finding x.vbfold as
// X~1.VBF): each long name is matched again.
std::vector<std::wstring> MatchingFileNames(const std::wstring& pattern, std::error_code& error) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        if (reason != ERROR_FILE_NOT_FOUND) error = {static_cast<int>(reason), std::system_category()};
        return names;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            MatchesWildcards(std::wstring_view(pattern).substr(FileNameStart(pattern)), found.cFileName,
                             SameIgnoringCase)) {
            names.emplace_back(found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    const DWORD reason = GetLastError();
    if (reason != ERROR_NO_MORE_FILES) error = {static_cast<int>(reason), std::system_category()};
    FindClose(search);
    std::sort(names.begin(), names.end(), ListedBefore);
    return names;
}

// Appends the files that the FILE argument `typed` names: itself, or, when its last path
// component holds * or ?, each file that matches, behind the folder part as typed. Reports
// and returns false when it names none.
bool AppendFiles(const Reporter& reporter, const std::wstring& typed, std::vector<std::string>& files) {
    if (!HoldsWildcard(typed)) {
        files.push_back(Utf8(typed));
        return true;
    }
    const std::wstring folder = typed.substr(0, FileNameStart(typed));
    if (HoldsWildcard(folder)) {
        reporter.Complain(Utf8(typed), kWildcardInFolder);
        return false;
    }
    std::error_code error;
    const std::vector<std::wstring> names = MatchingFileNames(typed, error);
    if (error) {
        reporter.Complain(Utf8(typed), CannotSearchFolder(error));
        return false;
    }
    if (names.empty()) {
        reporter.Complain(Utf8(typed), kNoFileMatches);
        return false;
    }
    for (const std::wstring& name : names) {
        // A file named "-" or "-o.vbf" must not come to the parser as standard input or an
        // option.
        const std::wstring front = folder.empty() && name[0] == L'-' ? L".\\" : folder;
        files.push_back(Utf8(front + name));
    }
    return true;
}

// The arguments as Run takes them: in UTF-8, with each FILE pattern replaced by its matches.
struct ExpandedArguments {
    std::vector<std::string> arguments;
    bool everyPatternMatched = true;
};

ExpandedArguments ExpandFilePatterns(const Reporter& reporter, int argc, wchar_t** argv) {
    std::vector<std::string> typed;
    for (int i = 0; i < argc; ++i) typed.push_back(Utf8(argv[i]));
    const std::vector<bool> isFile = WhichAreFiles(typed);
    ExpandedArguments expanded;
    for (int i = 0; i < argc; ++i) {
        if (!isFile[i]) {
            expanded.arguments.push_back(typed[i]);
        } else if (!AppendFiles(reporter, argv[i], expanded.arguments)) {
            expanded.everyPatternMatched = false;
        }
    }
    return expanded;
}

}  // namespace

// The arguments come as UTF-16, so that any file name reaches the program whatever the ANSI
// code page; the program works in UTF-8, opens files through UTF-16 paths, and the console
// shows its UTF-8 messages as such. The shells of Windows leave * and ? in file names to the
// program, so they are expanded here; a pattern that names no file fails the run as a file
// that does not convert would, and the other files still convert.
int wmain(int argc, wchar_t** argv) {
    SetConsoleOutputCP(CP_UTF8);
    const Reporter reporter(ThisProgram());
    ExpandedArguments expanded = ExpandFilePatterns(reporter, argc, argv);
    constexpr int kSomeFileFailed = 1;
    // Patterns alone, none matching: said already, and no usage error to add. Anything else
    // (--help, an option in error) still goes to the parser.
    const bool onlyTheProgramLeft = expanded.arguments.size() == 1;
    if (!expanded.everyPatternMatched && onlyTheProgramLeft) return kSomeFileFailed;
    std::vector<char*> pointers;
    for (std::string& argument : expanded.arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const int status = Run(reporter, static_cast<int>(expanded.arguments.size()), pointers.data());
    return expanded.everyPatternMatched ? status : std::max(status, kSomeFileFailed);
}
