// Writes a list of blocks in one of the formats with real addresses, as vbf2bin would after
// reading them from a file, so that the program tests can read the output back with other
// tools.
//
// usage: format_driver FORMAT OUTPUT BLOCKS [N]
//   FORMAT  bin, ihex or srec
//   OUTPUT  the file to write, or - for standard output; an S-record header holds its stem
//   BLOCKS  a file of blocks, each an address and a length (32-bit big-endian), then the data
//   N       the fill byte (bin) or the data bytes per record (ihex, srec)
// Exit status: 0 written, 1 refused or failed (the reason on stderr), 2 usage errors.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vbf/writers/BinaryWriter.h"
#include "vbf/format/Container.h"
#include "vbf/writers/IntelHexWriter.h"
#include "vbf/writers/OutputFile.h"
#include "vbf/writers/SRecordWriter.h"
#include "vbf/writers/StreamSink.h"
#include "tests/support/ResolvedMemory.h"

namespace {

struct Format {
    std::function<vbf::Status(const ResolvedMemory&)> check;
    // `option`: N from the command line, if given.
    std::function<std::unique_ptr<vbf::BlockWriter>(vbf::ByteSink&, const ResolvedMemory&, std::optional<unsigned> option,
                                                    const std::string& stem)>
        make;
};

const std::map<std::string, Format> kFormats = {
    {"bin",
     {[](const ResolvedMemory& map) { return vbf::BinaryWriter::Check(map.Start(), map.End()); },
      [](vbf::ByteSink& sink, const ResolvedMemory& map, std::optional<unsigned> fill, const std::string&) {
          return std::make_unique<vbf::BinaryWriter>(sink, map.Start(), map.End(),
                                                     static_cast<unsigned char>(fill.value_or(0xFF)));
      }}},
    {"ihex",
     {[](const ResolvedMemory& map) { return vbf::IntelHexWriter::Check(map.End()); },
      [](vbf::ByteSink& sink, const ResolvedMemory&, std::optional<unsigned> lineBytes, const std::string&) {
          return std::make_unique<vbf::IntelHexWriter>(sink,
                                                       lineBytes.value_or(vbf::IntelHexWriter::kDefaultLineBytes));
      }}},
    {"srec",
     {[](const ResolvedMemory& map) { return vbf::SRecordWriter::Check(map.End()); },
      [](vbf::ByteSink& sink, const ResolvedMemory& map, std::optional<unsigned> lineBytes, const std::string& stem) {
          return std::make_unique<vbf::SRecordWriter>(sink, stem, map.End(),
                                                      lineBytes.value_or(vbf::SRecordWriter::kDefaultLineBytes));
      }}},
};

std::vector<vbf::DataBlock> ParseBlocks(const std::vector<unsigned char>& file) {
    std::vector<vbf::DataBlock> blocks;
    const unsigned char* const end = file.data() + file.size();
    for (const unsigned char* p = file.data(); p + 8 <= end;) {
        const std::uint32_t length = vbf::ReadBE32(p + 4);
        blocks.push_back({vbf::ReadBE32(p), p + 8, length, end});
        p += 8 + length;
    }
    return blocks;
}

int Fail(const std::string& what) {
    std::cerr << "format_driver: " << what << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto format = argc == 4 || argc == 5 ? kFormats.find(argv[1]) : kFormats.end();
    if (format == kFormats.end()) {
        std::cerr << "usage: format_driver bin|ihex|srec OUTPUT BLOCKS [N]\n";
        return 2;
    }
    const std::string output = argv[2];
    std::ifstream in(argv[3], std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
    std::optional<unsigned> option;
    if (argc == 5) {
        option = static_cast<unsigned>(std::stoul(argv[4], nullptr, 0));
    }

    const ResolvedMemory map = ResolveMemory(ParseBlocks(file));
    if (const vbf::Status status = format->second.check(map); status != vbf::Status::Ok) {
        return Fail("refused, status " + std::to_string(static_cast<int>(status)));
    }
    vbf::OutputFile outputFile;
    vbf::StreamSink standardOutput(stdout);
    vbf::ByteSink* sink = &standardOutput;
    if (output != "-") {
        if (const std::error_code error = outputFile.Open(output)) {
            return Fail(output + ": " + error.message());
        }
        sink = &outputFile;
    }
    const auto writer = format->second.make(*sink, map, option, std::filesystem::path(output).stem().string());
    for (const vbf::DataBlock& segment : map.segments) {
        writer->Write(segment);
    }
    if (const std::error_code error = writer->Commit()) {
        return Fail(output + ": " + error.message());
    }
    return 0;
}
