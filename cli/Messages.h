#pragma once
// What vbf2bin says of each refusal and failure, after "vbf2bin: FILE: ".
#include "Status.h"

const char* StatusMessage(vbf::Status status);

inline constexpr char kOutOfMemory[] = "Not enough memory";
