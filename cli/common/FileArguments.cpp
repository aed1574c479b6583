/*
 * Marks file arguments in one left-to-right pass after the program's name: once "--" is seen,
 * every later argument counts as a file.
 */
#include "cli/common/FileArguments.h"

#include "cli/common/Entry.h"

std::vector<bool> WhichAreFiles(const std::vector<std::string>& arguments) {
    std::vector<bool> isFile(arguments.size(), false);
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            isFile[i] = true;  // "-" too: standard input
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (OptionTakesValue(argument)) {
            // Steps over the option's value so it stays unmarked, even when it begins with '-'.
            ++i;
        }
    }
    return isFile;
}
