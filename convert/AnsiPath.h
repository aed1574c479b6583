#pragma once
// The window program's paths are 8-bit strings in the system's ANSI code page, as the file
// dialog gives them; the format library takes file system paths.
#include <filesystem>

#include "AnsiString.h"

std::filesystem::path AnsiPath(const AnsiString& path);
