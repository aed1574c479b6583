#pragma once
// vbf2bin's work, called by the system's entry (EntryPosix.cpp, EntryWindows.cpp) with the
// arguments in UTF-8.
int Run(int argc, char** argv);
