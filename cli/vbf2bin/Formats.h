#pragma once
// vbf2bin's output formats: one line each in the table, one writer each in the library.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vbf/writers/BlockWriter.h"
#include "vbf/writers/MemoryMap.h"
#include "vbf/writers/OutputFile.h"
#include "vbf/Status.h"

struct WriterSettings {
    unsigned char fill;
    unsigned lineBytes;
    std::string header;  // the output's base name, for formats that carry one
};

// How the data of an input reaches a format's output.
enum class Route : std::uint8_t {
    // The window program's image: each piece at its image offset (the address modulo 16 MiB)
    // in a flat file, in any order, from offset 0.
    ImageInPlace,
    // The binary of the data's span: each piece at its real address less the lowest, in any
    // order.
    SpanInPlace,
    // Records at real addresses, handed to the writer in address order as they come.
    InAddressOrder,
    // The same, once a first reading has told the writer where the data ends.
    InAddressOrderKnowingTheEnd,
    // One file per block, each written as its block passes.
    FilePerBlock,
    // A folder of the header and one file per block, for editing and packing again.
    Unpacked,
};

// Whether the route writes a file for each block, which keeps all of its data.
inline bool WritesBlockFiles(Route route) { return route == Route::FilePerBlock || route == Route::Unpacked; }
// Whether the route places data at image offsets rather than real addresses.
inline bool AtImageOffsets(Route route) { return route == Route::ImageInPlace; }
// Whether the route writes a flat file, whose gaps are filled.
inline bool WritesInPlace(Route route) { return route == Route::ImageInPlace || route == Route::SpanInPlace; }

struct Format {
    const char* name;
    const char* extension;  // of the output file; split: of each block's file
    Route route;
    // The writer of the one output for data from `start` to `end`, fed with the memory's
    // segments: to standard output, and for the routes in address order; null for split,
    // whose writer makes a file of each block itself.
    std::unique_ptr<vbf::BlockWriter> (*makeWriter)(vbf::ByteSink& sink, std::uint64_t start, std::uint64_t end,
                                                     const WriterSettings& settings);
    // Whether data from `start` to `end` can be written in this format at all: checked as the
    // data comes, so that data that cannot is refused as soon as it runs past.
    vbf::Status (*check)(std::uint64_t start, std::uint64_t end);
    unsigned char defaultFill;
    unsigned defaultLineBytes;  // 0: no records
    unsigned maxLineBytes;
};

std::vector<std::string> FormatNames();
// Null for a name that is not in the table.
const Format* FindFormat(std::string_view name);
