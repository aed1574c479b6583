// vbf2bin's conversions of a layout, in every format, against a model of the memory that the
// layout makes: its blocks written one after another, later ones winning. The layout is
// written as a well-formed VBF file and converted as vbf2bin converts a file: the image and
// the binary in place (the binary read again from the lowest address when data lies below the
// first block's), Intel HEX and S-records in address order (straight from the reading, or from
// the data set aside when the blocks are out of order or overlap), and one file per block.
// A conversion must leave exactly its outputs beside the input, and a refused one nothing.
// The blocks are stored as they are, or compressed: the decoders' pieces go through every
// route.
//
// Input: the fill byte of image and bin, a byte that sets the data bytes per Intel HEX and
// S-record line, a byte that chooses how the data is stored (as it is; LZSS, each block's
// bytes read as an LZSS stream; LZMA, in the .xz or the .lzma container), then the blocks
// (FuzzBlocks.h) in file order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <streambuf>
#include <string>
#include <vector>

#include <lzma.h>

#include "vbf/format/Checksums.h"
#include "cli/common/Reporter.h"
#include "cli/vbf2bin/Conversion.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzSupport.h"
#include "cli/vbf2bin/Options.h"
#include "fuzz/RecordReaders.h"
#include "fuzz/ReferenceDecoders.h"

namespace fs = std::filesystem;

namespace {

constexpr char kBaseName[] = "ecu";
// Flat outputs longer than this are not converted: they cost far more than they find.
constexpr std::uint64_t kLargestFlat = std::uint64_t{4} << 20;
// The image places each block at its address modulo 16 MiB.
constexpr std::uint64_t kImageAddresses = 0xFFFFFF;
constexpr std::uint64_t kRealAddresses = UINT64_MAX;
constexpr std::uint64_t kLargestBinarySpan = std::uint64_t{1} << 30;
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

using Files = std::map<std::string, std::string>;  // name -> contents
using Bytes = std::vector<unsigned char>;

// How a layout's data is stored.
enum class Storage { Stored, Lzss, Xz, LzmaAlone };
constexpr Storage kStorages[] = {Storage::Stored, Storage::Lzss, Storage::Xz, Storage::LzmaAlone};

class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// The converter names every output and every overlap it meets: thousands of lines a second.
void SilenceMessages() {
    static NullBuffer null;
    std::cout.rdbuf(&null);
    std::cerr.rdbuf(&null);
}

const fs::path& Folder() {
    static const ScratchFolder folder("routes-fuzz");
    return folder.path();
}

struct Layout {
    Storage storage;
    std::vector<Bytes> stored;           // each block's data as the file holds it
    std::vector<Bytes> decoded;          // and as the ECU receives it
    std::vector<vbf::DataBlock> blocks;  // in file order, decoded
    unsigned char fill;
    unsigned char lineBytes;  // the input's byte, taken modulo each format's most
    fs::path input;           // the VBF file written of the blocks
};

void PutBigEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

Bytes LzmaEncode(const Bytes& data, Storage storage) {
    lzma_stream encoder = LZMA_STREAM_INIT;
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 0);
    const lzma_ret ready = storage == Storage::Xz ? lzma_easy_encoder(&encoder, 0, LZMA_CHECK_CRC32)
                                                  : lzma_alone_encoder(&encoder, &options);
    Require(ready == LZMA_OK, "the LZMA encoder cannot start");
    Bytes stream(data.size() + data.size() / 2 + 1024);
    encoder.next_in = data.data();
    encoder.avail_in = data.size();
    encoder.next_out = stream.data();
    encoder.avail_out = stream.size();
    Require(lzma_code(&encoder, LZMA_FINISH) == LZMA_STREAM_END, "the LZMA encoder failed");
    stream.resize(stream.size() - encoder.avail_out);
    lzma_end(&encoder);
    return stream;
}

// The layout's blocks stored as `storage` says; false where one decodes to more than the
// flat outputs may hold.
bool Store(Layout& layout, const std::vector<vbf::DataBlock>& fuzzBlocks) {
    for (const vbf::DataBlock& block : fuzzBlocks) {
        const Bytes bytes(block.data, block.data + block.length);
        if (layout.storage == Storage::Lzss) {
            ReferenceDecoding decoding = ReferenceLzss(bytes.data(), bytes.size(), kLargestFlat);
            if (decoding.passed) return false;
            layout.stored.push_back(bytes);
            layout.decoded.push_back(std::move(decoding.data));
        } else {
            layout.stored.push_back(layout.storage == Storage::Stored ? bytes : LzmaEncode(bytes, layout.storage));
            layout.decoded.push_back(bytes);
        }
    }
    for (std::size_t i = 0; i < fuzzBlocks.size(); ++i) {
        const Bytes& data = layout.decoded[i];
        layout.blocks.push_back({fuzzBlocks[i].address, data.data(), data.size(), data.data() + data.size()});
    }
    return true;
}

const char* DataFormatStatement(Storage storage) {
    switch (storage) {
    case Storage::Stored: return "";
    case Storage::Lzss: return "    data_format_identifier = 0x10;\n";
    case Storage::Xz:
    case Storage::LzmaAlone: return "    data_format_identifier = 0x20;\n";
    }
    return "";
}

// Every checksum holds, so that every format converts what the blocks hold.
std::string Container(const Layout& layout) {
    std::string body;
    for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
        const vbf::DataBlock& block = layout.blocks[i];
        const Bytes& stored = layout.stored[i];
        PutBigEndian(body, block.address, 4);
        PutBigEndian(body, stored.size(), 4);
        body.append(stored.begin(), stored.end());
        PutBigEndian(body, vbf::Crc16CcittFalse(block.data, block.length), 2);
    }
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "0x%08X",
                  static_cast<unsigned>(vbf::Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size())));
    return "vbf_version = 2.6;\nheader {\n    sw_part_type = EXE;\n" + std::string(DataFormatStatement(layout.storage)) +
           "    file_checksum = " + std::string(checksum) + ";\n}" + body;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(file.good(), "cannot write the input file");
}

// The memory that the blocks make written in file order, each at its address under `mask`.
Memory Written(const std::vector<vbf::DataBlock>& blocks, std::uint64_t mask) {
    Memory memory;
    for (const vbf::DataBlock& block : blocks) {
        for (std::uint64_t i = 0; i < block.length; ++i) memory[(block.address & mask) + i] = block.data[i];
    }
    return memory;
}

// The bytes from `start` to `end`: the memory's where it holds them, `fill` elsewhere.
std::string Flat(const Memory& memory, std::uint64_t start, std::uint64_t end, unsigned char fill) {
    std::string bytes(end - start, static_cast<char>(fill));
    for (const auto& [address, byte] : memory) bytes[address - start] = static_cast<char>(byte);
    return bytes;
}

// Empty blocks count: the image reaches to where each block would end.
std::uint64_t ImageLength(const std::vector<vbf::DataBlock>& blocks) {
    std::uint64_t length = 0;
    for (const vbf::DataBlock& block : blocks) {
        length = std::max(length, (block.address & kImageAddresses) + block.length);
    }
    return length;
}

Options OptionsFor(const Layout& layout, const char* formatName) {
    Options options;
    options.files = {layout.input.string()};
    options.outputFolder = layout.input.parent_path().string();
    options.format = FindFormat(formatName);
    Require(options.format != nullptr, "a format missing from the table");
    options.fill = layout.fill;
    options.lineBytes = options.format->maxLineBytes ? 1 + layout.lineBytes % options.format->maxLineBytes : 0;
    return options;
}

struct Outcome {
    bool converted;
    Files left;  // beside the input, taken away
};

Outcome Convert(const Options& options) {
    const fs::path input = options.files.front();
    const Reporter reporter(kVbf2binProgram);  // stderr is silenced
    const std::vector<vbf::NamedKey> noKeys;
    Outcome outcome{Converter(reporter, options, noKeys).Convert(input.string()), {}};
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(input.parent_path())) {
        if (entry.path() != input) made.push_back(entry.path());
    }
    for (const fs::path& path : made) {
        outcome.left[path.filename().string()] = ReadAll(path);
        fs::remove(path);
    }
    return outcome;
}

void RequireRefused(const Outcome& outcome, const std::string& what) {
    Require(!outcome.converted, (what + " was converted").c_str());
    Require(outcome.left.empty(), (what + " was refused but left files").c_str());
}

// The one output `name` of a conversion that must succeed.
std::string SoleOutput(const Outcome& outcome, const std::string& name, const std::string& what) {
    Require(outcome.converted, (what + " was refused").c_str());
    Require(outcome.left.size() == 1 && outcome.left.count(name), (what + " is not the one file left").c_str());
    return outcome.left.at(name);
}

void CheckImage(const Layout& layout) {
    const std::uint64_t length = ImageLength(layout.blocks);
    if (length > kLargestFlat) return;
    const std::string image =
        SoleOutput(Convert(OptionsFor(layout, "image")), std::string(kBaseName) + ".bin", "the image");
    Require(image == Flat(Written(layout.blocks, kImageAddresses), 0, length, layout.fill),
            "the image differs from the memory at the addresses modulo 16 MiB");
}

bool Addressable(const Memory& memory) { return memory.empty() || memory.rbegin()->first < kAddressSpace; }

void CheckBinary(const Layout& layout, const Memory& memory) {
    const std::uint64_t start = memory.empty() ? 0 : memory.begin()->first;
    const std::uint64_t end = memory.empty() ? 0 : memory.rbegin()->first + 1;
    if (!Addressable(memory)) {
        RequireRefused(Convert(OptionsFor(layout, "bin")), "a binary with data past 0xFFFFFFFF");
        return;
    }
    if (end - start > kLargestBinarySpan) {
        RequireRefused(Convert(OptionsFor(layout, "bin")), "a binary that spans more than 1 GiB");
        return;
    }
    if (end - start > kLargestFlat) return;
    const std::string binary =
        SoleOutput(Convert(OptionsFor(layout, "bin")), std::string(kBaseName) + ".bin", "the binary");
    Require(binary == Flat(memory, start, end, layout.fill), "the binary differs from the memory at real addresses");
}

void CheckRecords(const Layout& layout, const Memory& memory) {
    const bool addressable = Addressable(memory);
    const Options hex = OptionsFor(layout, "ihex");
    const Outcome hexOutcome = Convert(hex);
    const Options srec = OptionsFor(layout, "srec");
    const Outcome srecOutcome = Convert(srec);
    if (!addressable) {
        RequireRefused(hexOutcome, "Intel HEX with data past 0xFFFFFFFF");
        RequireRefused(srecOutcome, "S-records with data past 0xFFFFFFFF");
        return;
    }
    const std::string base = kBaseName;
    Require(ReadIntelHex(SoleOutput(hexOutcome, base + ".hex", "the Intel HEX file"), hex.lineBytes) == memory,
            "the Intel HEX file reads back other than the memory");
    Require(ReadSRecords(SoleOutput(srecOutcome, base + ".srec", "the S-record file"), srec.lineBytes, base) == memory,
            "the S-record file reads back other than the memory");
}

void CheckSplit(const Layout& layout, const Memory& memory) {
    const Outcome outcome = Convert(OptionsFor(layout, "split"));
    if (!Addressable(memory)) {
        RequireRefused(outcome, "block files with data past 0xFFFFFFFF");
        return;
    }
    Require(outcome.converted, "one file per block was refused");
    Require(outcome.left == BlockFiles(kBaseName, layout.blocks),
            "the blocks' files are not one per block with all of its data");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    Layout layout{kStorages[data[2] % std::size(kStorages)], {}, {}, {}, data[0], data[1],
                  Folder() / (std::string(kBaseName) + ".vbf")};
    const std::vector<vbf::DataBlock> fuzzBlocks = FuzzBlocks(data + 3, size - 3);
    if (fuzzBlocks.empty() || !Store(layout, fuzzBlocks)) return 0;  // no VBF file, or too large a one
    WriteFile(layout.input, Container(layout));
    const Memory memory = Written(layout.blocks, kRealAddresses);
    CheckImage(layout);
    CheckBinary(layout, memory);
    CheckRecords(layout, memory);
    CheckSplit(layout, memory);
    fs::remove(layout.input);
    return 0;
}
