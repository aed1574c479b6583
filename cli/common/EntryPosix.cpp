#include "cli/common/Entry.h"

// Arguments and names are bytes, as the system gives them; messages go out as they are.
int main(int argc, char** argv) { return Run(Reporter(ThisProgram()), argc, argv); }
