#pragma once
// vbf2bin's output formats: one line each in the table, one writer each in the library.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vbf/BlockWriter.h"
#include "vbf/MemoryMap.h"
#include "vbf/OutputFile.h"
#include "vbf/Status.h"

struct WriterSettings {
    unsigned char fill;
    unsigned lineBytes;
    std::string header;  // the output's base name, for formats that carry one
};

struct Format {
    const char* name;
    const char* extension;           // of the output file; split: of each block's file
    bool realAddresses;              // false: the image's rule, addresses modulo 16 MiB
    bool fills;                      // has gaps that --fill fills
    bool positioned;                 // a flat file, written in place as the data comes in any order
    bool spanFirst;                  // its writer needs to know where the data starts and ends
    unsigned char defaultFill;
    unsigned defaultLineBytes;       // 0: no records
    unsigned maxLineBytes;
    // Whether data from `start` to `end` (MemoryMap::Start() and End()) can be written in this
    // format at all.
    vbf::Status (*check)(std::uint64_t start, std::uint64_t end);
    // The writer of the one output for data from `start` to `end`, fed with the memory's
    // segments; null for split, whose writer makes a file of each block itself.
    std::unique_ptr<vbf::BlockWriter> (*makeWriter)(vbf::ByteSink& sink, std::uint64_t start, std::uint64_t end,
                                                     const WriterSettings& settings);

    bool OneFilePerBlock() const { return makeWriter == nullptr; }
};

std::vector<std::string> FormatNames();
// Null for a name that is not in the table.
const Format* FindFormat(std::string_view name);
