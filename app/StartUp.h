#pragma once
// The program's start-up: the main window and its event loop. The entry point of each form
// of the program (ConsoleMain.cpp, WinMain.cpp) installs its backend first; the result is
// the exit status.
int StartUp();
