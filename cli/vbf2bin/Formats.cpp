/*
 * Holds vbf2bin's table of output formats and finds a format by name. Each entry pairs a route
 * with a factory that builds the format's writer over a byte sink, and with a check that a span of
 * addresses fits the format. The checks run vbf::CheckAddresses on the span's end, and for bin
 * they also run BinaryWriter::Check on the whole span. FormatNames and FindFormat walk the same
 * table, so a new line there becomes both listed and findable.
 */
#include "cli/vbf2bin/Formats.h"

#include "vbf/writers/BinaryWriter.h"
#include "vbf/writers/IntelHexWriter.h"
#include "vbf/writers/SRecordWriter.h"
#include "vbf/writers/TextRecords.h"

namespace {

using vbf::Status;
using Writer = std::unique_ptr<vbf::BlockWriter>;

// Used by image and unpack, which accept any span; both bounds are ignored.
Status Anything(std::uint64_t, std::uint64_t) { return Status::Ok; }
Status Addressable(std::uint64_t, std::uint64_t end) { return vbf::CheckAddresses(end); }
// The address check on the end runs first, and a failing status is returned as is;
// BinaryWriter::Check sees the span only when that passes.
Status AddressableSpan(std::uint64_t start, std::uint64_t end) {
    const Status addressable = vbf::CheckAddresses(end);
    return addressable != Status::Ok ? addressable : vbf::BinaryWriter::Check(start, end);
}

// The image is the binary that starts at address 0.
Writer Image(vbf::ByteSink& sink, std::uint64_t, std::uint64_t end, const WriterSettings& settings) {
    return std::make_unique<vbf::BinaryWriter>(sink, 0, end, settings.fill);
}
Writer Binary(vbf::ByteSink& sink, std::uint64_t start, std::uint64_t end, const WriterSettings& settings) {
    return std::make_unique<vbf::BinaryWriter>(sink, start, end, settings.fill);
}
// Intel HEX needs neither bound, only the record length from the settings.
Writer IntelHex(vbf::ByteSink& sink, std::uint64_t, std::uint64_t, const WriterSettings& settings) {
    return std::make_unique<vbf::IntelHexWriter>(sink, settings.lineBytes);
}
// S-records ignore the start but take the end, with the header text from the settings.
Writer SRecords(vbf::ByteSink& sink, std::uint64_t, std::uint64_t end, const WriterSettings& settings) {
    return std::make_unique<vbf::SRecordWriter>(sink, settings.header, end, settings.lineBytes);
}

// Split and unpack have no writer here. Bin defaults to filling gaps with 0xFF and image to 0x00;
// the record formats have no fill but carry record lengths.
constexpr Format kFormats[] = {
    // name, extension, route, writer, check, default fill, line bytes (default, most)
    {"image", ".bin", Route::ImageInPlace, Image, Anything, 0x00, 0, 0},
    {"bin", ".bin", Route::SpanInPlace, Binary, AddressableSpan, 0xFF, 0, 0},
    {"ihex", ".hex", Route::InAddressOrder, IntelHex, Addressable, 0, vbf::IntelHexWriter::kDefaultLineBytes,
     vbf::IntelHexWriter::kMaxLineBytes},
    {"srec", ".srec", Route::InAddressOrderKnowingTheEnd, SRecords, Addressable, 0,
     vbf::SRecordWriter::kDefaultLineBytes, vbf::SRecordWriter::kMaxLineBytes},
    {"split", ".bin", Route::FilePerBlock, nullptr, Addressable, 0, 0, 0},
    {"unpack", "", Route::Unpacked, nullptr, Anything, 0, 0, 0},
};

}  // namespace

std::vector<std::string> FormatNames() {
    std::vector<std::string> names;
    for (const Format& format : kFormats) names.emplace_back(format.name);
    return names;
}

// An exact, case-sensitive match against each name in table order; the first entry that matches
// wins.
const Format* FindFormat(std::string_view name) {
    for (const Format& format : kFormats) {
        if (name == format.name) return &format;
    }
    return nullptr;
}
