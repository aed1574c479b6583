#include "AnsiPath.h"

// The bytes are the name, as the file system takes it.
std::filesystem::path AnsiPath(const AnsiString& path) { return std::filesystem::path(path.str()); }
