#pragma once
// vbf2bin's output formats: one line each in the table, one writer each in the library.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Format {
    const char* name;
    const char* extension;           // of the output file; split: of each block's file
    bool realAddresses;              // false: the image's rule, addresses modulo 16 MiB
    bool fills;                      // has gaps that --fill fills
    unsigned char defaultFill;
    unsigned defaultLineBytes;       // 0: no records
    unsigned maxLineBytes;
    bool oneFilePerBlock;
};

std::vector<std::string> FormatNames();
// Null for a name that is not in the table.
const Format* FindFormat(std::string_view name);
