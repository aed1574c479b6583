#pragma once
// The work of a program (vbf2bin, vbfpack), which each defines for itself, called by the
// system's entry (EntryPosix.cpp, EntryWindows.cpp) with the arguments in UTF-8.
#include <string>

int Run(int argc, char** argv);

// Makes the messages name the program and give its usage; the entry calls it before anything
// else, so that what the entry itself says (a file pattern that matches nothing) names it too.
void Introduce();

// Whether `argument`, as typed (-o, --output), is one of the program's options that take a
// value, as the parser of Run declares them: the value is then the next argument, which the
// Windows entry passes on as typed.
bool OptionTakesValue(const std::string& argument);
