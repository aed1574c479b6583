#pragma once
// The file operations around the image builder. Each shows its own failure and tells the
// caller through its result; none keeps a file open or anything between calls.
#include <cstdint>

#include "toolkit/AnsiString.h"
#include "vbf/platform/Paths.h"

// Inputs of this size or more are refused: the image capacity must fit in 32 bits.
inline constexpr uint32_t kMaxInputLength = uint32_t{1} << 28;

// Counts the bytes of `path` into `length`. On a failure (cannot open, cannot read, too
// large) and for an empty file it shows a message; `length` then stays as the caller set it
// (0), or is 0.
void GetFileLength(const AnsiString& path, uint32_t& length);

// Reads the first `length` bytes of `path` into `buffer`.
// 0: done; 1: the file cannot be opened; 2: fewer than `length` bytes could be read.
unsigned char LoadFile(const AnsiString& path, unsigned char* buffer, uint32_t length);

using vbf::PathRules;
using vbf::kHostPathRules;

// The path without its folders and its last extension; folders are separated as on the
// host unless `rules` say otherwise.
AnsiString MakeBaseName(const AnsiString& path, PathRules rules = kHostPathRules);

// 0 when `outputName` and `inputPath` are different files; 1, after its message, when writing
// the output would replace the input (the same name, or a link to the same file).
unsigned char CheckOutputIsNotInput(const AnsiString& inputPath, const AnsiString& outputName);

// Writes `length` bytes of `buffer` to "<baseName>.<extension>", in place of the file of that
// name only once they are all written. 0: written; 1: it could not be, `errorText` has been
// shown and the file of that name, if any, is as it was.
unsigned char SaveFile(const AnsiString& baseName, const AnsiString& extension,
                       const unsigned char* buffer, const uint32_t& length,
                       const AnsiString& errorText);
