#pragma once
// Which of vbf2bin's arguments name files, told apart from options and their values without
// parsing the command line: the Windows entry expands wildcards in files only.
#include <string>
#include <vector>

// For each of `arguments` (as argv holds them, the program's name first), whether it is a
// FILE: not an option, nor the value that an option takes from the next argument.
std::vector<bool> WhichAreFiles(const std::vector<std::string>& arguments);
