#pragma once
// The convert command behind the main window's button, and the steps of one conversion,
// which the tests and the fuzz targets also take one by one.
#include <cstdint>
#include <memory>

#include "toolkit/AnsiString.h"
#include "vbf/format/Container.h"
#include "vbf/platform/LargeBuffer.h"

class TOpenDialog;

// Run state of the last conversion: the input file and its image. Each run replaces both.
extern vbf::LargeArray InputBuffer;
extern vbf::LargeArray ImageBuffer;

// The image capacity is the input length plus this: every block of a well-formed file fits.
using vbf::kImageHeadroom;

// Measures `path` and loads it whole into InputBuffer.
bool LoadInput(const AnsiString& path, uint32_t& inputLength);
// Builds the image of the loaded input into ImageBuffer; `imageSize` becomes its length.
bool BuildImage(uint32_t inputLength, uint32_t& imageSize);
// Loads, builds and saves `path` as "<base name>.bin" in the current directory; `imageSize`
// is the number of bytes written.
bool ConvertFile(const AnsiString& path, uint32_t& imageSize);
// Every step shows its own failure and returns false; the caller adds no message.

// Prompts, lets the user pick a file in `openDialog`, converts it into the current
// directory and reports success. Any failure ends the program with exit status 0.
void ConvertCommand(TOpenDialog& openDialog);
