#include "cli/FileArguments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The options of Options.cpp that take a value: written apart from it (-o DIR, not -oDIR or
// --output-dir=DIR), the value is the next argument, whatever it looks like.
constexpr std::array<std::string_view, 8> kOptionsWithValue = {
    "-o", "--output-dir", "-O", "--output", "-f", "--format", "--fill", "--line-bytes",
};

bool TakesNextArgument(const std::string& option) {
    return std::find(kOptionsWithValue.begin(), kOptionsWithValue.end(), option) != kOptionsWithValue.end();
}

}  // namespace

std::vector<bool> WhichAreFiles(const std::vector<std::string>& arguments) {
    std::vector<bool> isFile(arguments.size(), false);
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            isFile[i] = true;  // "-" too: standard input
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (TakesNextArgument(argument)) {
            ++i;
        }
    }
    return isFile;
}
