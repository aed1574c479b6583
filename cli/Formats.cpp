/*
 * Holds the table of output formats and the two lookups over it. Each row pairs a format's flags
 * and line sizes with a check that rules on the data's start and end addresses and a factory that
 * builds the format's writer. A caller finds a row by name, runs its check on the memory's span,
 * then calls makeWriter. Only split has a null factory, so OneFilePerBlock holds for split alone.
 * FormatNames lists the names in table order.
 */
#include "cli/Formats.h"

#include "vbf/BinaryWriter.h"
#include "vbf/IntelHexWriter.h"
#include "vbf/SRecordWriter.h"
#include "vbf/TextRecords.h"

namespace {

using vbf::Status;
using Writer = std::unique_ptr<vbf::BlockWriter>;

// Image and split accept any span.
Status Anything(std::uint64_t, std::uint64_t) { return Status::Ok; }
// Bin leaves to BinaryWriter::Check whether the file from start to end can be written.
Status SpanFits(std::uint64_t start, std::uint64_t end) { return vbf::BinaryWriter::Check(start, end); }
// Ihex and srec judge only the end, since their records carry addresses and need not start at
// zero.
Status Addressable(std::uint64_t, std::uint64_t end) { return vbf::CheckAddresses(end); }

// The image is the binary that starts at address 0.
Writer Image(vbf::ByteSink& sink, std::uint64_t, std::uint64_t end, const WriterSettings& settings) {
    // Start is ignored and 0 passed, so the file's offsets are the addresses themselves and any
    // bytes below the data are filled.
    return std::make_unique<vbf::BinaryWriter>(sink, 0, end, settings.fill);
}
Writer Binary(vbf::ByteSink& sink, std::uint64_t start, std::uint64_t end, const WriterSettings& settings) {
    return std::make_unique<vbf::BinaryWriter>(sink, start, end, settings.fill);
}
Writer IntelHex(vbf::ByteSink& sink, std::uint64_t, std::uint64_t, const WriterSettings& settings) {
    return std::make_unique<vbf::IntelHexWriter>(sink, settings.lineBytes);
}
Writer SRecords(vbf::ByteSink& sink, std::uint64_t, std::uint64_t end, const WriterSettings& settings) {
    // The writer takes the end but not the start, and the output's base name as its header.
    return std::make_unique<vbf::SRecordWriter>(sink, settings.header, end, settings.lineBytes);
}

// The row's field order must match Format's member order, since the rows are built by aggregate
// initialisation.
constexpr Format kFormats[] = {
    // name, extension, real addresses, fills, positioned, span first, default fill,
    // line bytes (default, most), check, writer
    {"image", ".bin", false, true, true, false, 0x00, 0, 0, Anything, Image},
    {"bin", ".bin", true, true, true, true, 0xFF, 0, 0, SpanFits, Binary},
    {"ihex", ".hex", true, false, false, false, 0, vbf::IntelHexWriter::kDefaultLineBytes,
     vbf::IntelHexWriter::kMaxLineBytes, Addressable, IntelHex},
    {"srec", ".srec", true, false, false, true, 0, vbf::SRecordWriter::kDefaultLineBytes,
     vbf::SRecordWriter::kMaxLineBytes, Addressable, SRecords},
    {"split", ".bin", true, false, false, false, 0, 0, 0, Anything, nullptr},
};

}  // namespace

std::vector<std::string> FormatNames() {
    std::vector<std::string> names;
    for (const Format& format : kFormats) names.emplace_back(format.name);
    return names;
}

const Format* FindFormat(std::string_view name) {
    for (const Format& format : kFormats) {
        if (name == format.name) return &format;
    }
    return nullptr;
}
