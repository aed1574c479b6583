#pragma once
// Which of the program's arguments name files, told apart from options and their values
// before the command line is parsed: the Windows entry expands wildcards in files only.
#include <string>
#include <vector>

// For each of `arguments` (as argv holds them, the program's name first), whether it is a
// FILE: not an option, nor the value that an option takes from the next argument.
std::vector<bool> WhichAreFiles(const std::vector<std::string>& arguments);
