/*
 * Forwards a shell request to the window backend in use, turning the char pointers into AnsiString
 * arguments.
 */
#include "toolkit/ShellApi.h"

void ShellExecuteA(WindowHandle window, const char* operation, const char* file, const char* parameters,
                   const char* directory, int showCommand) {
    // AnsiString takes null for empty.
    CurrentWindowBackend().ExecuteShell(window, operation, file, parameters, directory, showCommand);
}
