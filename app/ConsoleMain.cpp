// The entry of the terminal form: the console backend on the standard streams, with the
// layouts that the build compiled in, then the program's start-up.
#include <iostream>

#include "toolkit/console/CompiledResources.h"
#include "toolkit/console/ConsoleBackend.h"
#include "app/StartUp.h"

int main() {
    ConsoleBackend console(std::cin, std::cout, CompiledResources());
    SetBackend(&console);
    SetWindowBackend(&console);
    return StartUp();
}
