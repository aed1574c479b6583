#pragma once
// File names as the programs take them and give them.
#include <filesystem>
#include <string>
#include <string_view>

namespace vbf {

// How a path is split into folders and file name.
enum class PathRules { Windows, Posix };
// The rules of the system the program runs on.
extern const PathRules kHostPathRules;

// The path without its folders and its last extension. On Windows a backslash or a colon
// ends a folder (or a drive), and a forward slash is part of the name; on POSIX systems
// only "/" ends a folder.
std::string BaseName(std::string_view path, PathRules rules = kHostPathRules);

// A path given as bytes in the system's 8-bit encoding (the ANSI code page on Windows).
std::filesystem::path PathFromNarrow(const std::string& path);

}  // namespace vbf
