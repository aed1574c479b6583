#pragma once
// How vbf2bin speaks of a file: "vbf2bin: FILE: what" on stderr, in English.
#include <string>

void Complain(const std::string& file, const std::string& what);
