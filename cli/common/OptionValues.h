#pragma once
// What a program's parser says of an argument before any parsing: the Windows entry expands
// * and ? in files, never in an option's value.
#include <string>

namespace CLI {
class App;
}

// Whether `argument`, as typed (-o, --output-dir), names one of `parser`'s options that takes
// a value: written apart from it, the value is the next argument, whatever it looks like.
bool TakesNextArgument(const CLI::App& parser, const std::string& argument);
