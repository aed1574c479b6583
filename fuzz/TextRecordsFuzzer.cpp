// The readers of Intel HEX and S-records on arbitrary text: the data they give never runs past
// 0xFFFFFFFF and no piece of it is empty; and where the text reads, the library's writers write
// that data (later records over earlier ones) to text that reads back to the same bytes at the
// same addresses.
//
// Input: a byte whose lowest bit chooses the format (0: Intel HEX) and whose next bits the
// writer's data bytes per record; then the text.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/StringSink.h"
#include "vbf/readers/TextRecordReader.h"
#include "vbf/writers/IntelHexWriter.h"
#include "vbf/writers/SRecordWriter.h"

namespace {

using Memory = std::map<std::uint64_t, unsigned char>;

vbf::RecordsRead Read(bool hex, std::string_view text) {
    return hex ? vbf::ReadIntelHex(text) : vbf::ReadSRecords(text);
}

// What the data read puts at each address, later data over earlier.
Memory MemoryOf(const vbf::RecordsRead& read) {
    Memory memory;
    for (const vbf::RecordData& piece : read.data) {
        Require(!piece.bytes.empty(), "an empty piece of data");
        Require(piece.address + std::uint64_t{piece.bytes.size()} <= std::uint64_t{1} << 32,
                "data past 0xFFFFFFFF");
        for (std::size_t i = 0; i < piece.bytes.size(); ++i) memory[piece.address + i] = piece.bytes[i];
    }
    return memory;
}

// `memory` written by the format's writer, a block for each run.
std::string Written(bool hex, const Memory& memory, unsigned lineBytes) {
    StringSink sink;
    const std::uint64_t end = memory.empty() ? 0 : memory.rbegin()->first + 1;
    vbf::IntelHexWriter hexWriter(sink, lineBytes);
    vbf::SRecordWriter sWriter(sink, "fuzz", end, lineBytes);
    vbf::BlockWriter& writer = hex ? static_cast<vbf::BlockWriter&>(hexWriter) : sWriter;
    std::vector<unsigned char> run;
    std::uint64_t runStart = 0;
    const auto flush = [&] {
        if (!run.empty()) writer.Write({runStart, run.data(), run.size(), run.data() + run.size()});
        run.clear();
    };
    for (const auto& [address, byte] : memory) {
        if (run.empty() || address != runStart + run.size()) {
            flush();
            runStart = address;
        }
        run.push_back(byte);
    }
    flush();
    Require(!writer.Commit(), "the writer failed");
    return sink.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool hex = (data[0] & 1) == 0;
    const unsigned lineBytes = 1 + (data[0] >> 1) % 64;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const vbf::RecordsRead read = Read(hex, text);
    const Memory memory = MemoryOf(read);
    if (read.problem != vbf::RecordProblem::None) return 0;
    const vbf::RecordsRead again = Read(hex, Written(hex, memory, lineBytes));
    Require(again.problem == vbf::RecordProblem::None, "what the writer wrote does not read");
    Require(MemoryOf(again) == memory, "what the writer wrote reads back to other data");
    return 0;
}
