#pragma once
// The work of a program (vbf2bin, vbfpack), which each defines for itself, called by the
// system's entry (EntryPosix.cpp, EntryWindows.cpp) with the arguments in UTF-8.
#include <string>

#include "cli/common/Reporter.h"

// Who the program is: its messages, the entry's own among them (a file pattern that matches
// nothing), name it and give its usage.
const ProgramIdentity& ThisProgram();

// The program's work; `reporter`, which the entry makes of ThisProgram(), says what goes
// wrong.
int Run(const Reporter& reporter, int argc, char** argv);

// Whether `argument`, as typed (-o, --output), is one of the program's options that take a
// value, as the parser of Run declares them: the value is then the next argument, which the
// Windows entry passes on as typed.
bool OptionTakesValue(const std::string& argument);
