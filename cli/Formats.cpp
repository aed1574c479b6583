#include "Formats.h"

#include "BinaryWriter.h"
#include "ImageWriter.h"
#include "IntelHexWriter.h"
#include "SRecordWriter.h"
#include "TextRecords.h"

namespace {

using vbf::MemoryMap;
using vbf::Status;
using Writer = std::unique_ptr<vbf::BlockWriter>;

Status Anything(const MemoryMap&) { return Status::Ok; }
Status SpanFits(const MemoryMap& memory) { return vbf::BinaryWriter::Check(memory.Start(), memory.End()); }
Status Addressable(const MemoryMap& memory) { return vbf::CheckAddresses(memory.End()); }

Writer Image(vbf::ByteSink& sink, const MemoryMap& memory, const WriterSettings& settings) {
    return std::make_unique<vbf::ImageWriter>(sink, memory.End(), settings.fill);
}
Writer Binary(vbf::ByteSink& sink, const MemoryMap& memory, const WriterSettings& settings) {
    return std::make_unique<vbf::BinaryWriter>(sink, memory.Start(), memory.End(), settings.fill);
}
Writer IntelHex(vbf::ByteSink& sink, const MemoryMap&, const WriterSettings& settings) {
    return std::make_unique<vbf::IntelHexWriter>(sink, settings.lineBytes);
}
Writer SRecords(vbf::ByteSink& sink, const MemoryMap& memory, const WriterSettings& settings) {
    return std::make_unique<vbf::SRecordWriter>(sink, settings.header, memory.End(), settings.lineBytes);
}

constexpr Format kFormats[] = {
    // name, extension, real addresses, fills, one image, default fill, line bytes (default, most), check, writer
    {"image", ".bin", false, true, true, 0x00, 0, 0, Anything, Image},
    {"bin", ".bin", true, true, false, 0xFF, 0, 0, SpanFits, Binary},
    {"ihex", ".hex", true, false, false, 0, vbf::IntelHexWriter::kDefaultLineBytes, vbf::IntelHexWriter::kMaxLineBytes,
     Addressable, IntelHex},
    {"srec", ".srec", true, false, false, 0, vbf::SRecordWriter::kDefaultLineBytes, vbf::SRecordWriter::kMaxLineBytes,
     Addressable, SRecords},
    {"split", ".bin", true, false, false, 0, 0, 0, Anything, nullptr},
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
