#include "InfoReport.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <string_view>

#include "HeaderFields.h"
#include "Outputs.h"

namespace {

constexpr const char* kReportedFields[] = {
    "vbf_version", "sw_part_number", "sw_part_type", "data_format_identifier", "ecu_address",
    "file_checksum",
};

const char* CompressionName(vbf::Compression compression) {
    switch (compression) {
    case vbf::Compression::Lzss: return "LZSS";
    case vbf::Compression::Lzma: return "LZMA";
    case vbf::Compression::Stored: break;
    }
    return "stored";
}

void PrintHeader(std::ostream& out, const LoadedInput& input) {
    for (const char* name : kReportedFields) {
        if (const auto value = vbf::FindHeaderField(input.Header(), name)) {
            out << "  " << name << " = " << *value << '\n';
        }
    }
    if (input.format.status == vbf::Status::Ok) {
        out << "  data format: " << input.format.written << ", " << CompressionName(input.format.compression) << '\n';
    }
}

std::string TrailerVerdict(const vbf::TrailerCheck& trailer) {
    if (trailer.trailerLength == 0) return "MISSING: the file ends before the trailer";
    if (!trailer.Whole()) return "CUT: the file ends inside the trailer";
    return trailer.Fails() ? "MISMATCH" : "ok";
}

void PrintBlocks(std::ostream& out, const LoadedInput& input) {
    const bool compressed = input.format.compression != vbf::Compression::Stored;
    out << "  block  file offset  address     image offset      length"
        << (compressed ? "     decoded" : "") << "  trailer  computed\n";
    for (std::size_t i = 0; i < input.decoded.blocks.size(); ++i) {
        const vbf::DecodedBlock& block = input.decoded.blocks[i];
        const vbf::TrailerCheck& trailer = input.trailers[i];
        out << "  " << std::setw(5) << i + 1 << "  " << Hex(block.stored.fileOffset, 8) << "   "
            << Hex(block.stored.address, 8) << "  " << Hex(block.stored.address & vbf::kImageAddressMask, 8) << "  "
            << std::setw(10) << block.stored.length;
        if (compressed) out << "  " << std::setw(10) << block.data.length;
        out << "  " << std::left << std::setw(7) << (trailer.Whole() ? Hex(trailer.stored, 4) : "-") << "  "
            << std::setw(8) << Hex(trailer.computed, 4) << std::right << "  " << TrailerVerdict(trailer) << '\n';
    }
}

void PrintFileChecksum(std::ostream& out, const vbf::FileChecksumCheck& check) {
    out << "  file checksum: CRC-32 " << Hex(check.computed, 8) << ", file_checksum ";
    if (!check.written) {
        out << "absent\n";
    } else {
        out << *check.written << ": " << (check.Fails() ? "MISMATCH" : "ok") << '\n';
    }
}

// The image's length and the stored addresses that blocks fill, before the image drops their
// top byte.
void PrintImage(std::ostream& out, const LoadedInput& input) {
    std::uint64_t imageLength = 0;
    std::uint64_t low = UINT64_MAX;
    std::uint64_t high = 0;
    for (const vbf::DecodedBlock& block : input.decoded.blocks) {
        const vbf::DataBlock& data = block.data;
        imageLength = std::max(imageLength, (data.address & vbf::kImageAddressMask) + data.length);
        if (data.length > 0) {
            low = std::min<std::uint64_t>(low, data.address);
            high = std::max<std::uint64_t>(high, data.address + data.length - 1);
        }
    }
    out << "  image: " << imageLength << " bytes, ";
    if (low == UINT64_MAX) {
        out << "no block holds data\n";
    } else {
        out << "addresses " << Hex(low, 8) << "-" << Hex(high, 8) << '\n';
    }
}

}  // namespace

bool PrintInfo(std::ostream& out, const std::string& file, const LoadedInput& input) {
    out << file << '\n';
    if (input.scan.headerEnd > 0) {
        PrintHeader(out, input);
    }
    if (!input.decoded.blocks.empty() || !input.refusal) {
        PrintBlocks(out, input);
    }
    if (input.fileChecksum) {
        PrintFileChecksum(out, *input.fileChecksum);
    }
    for (const std::string& overlap : DescribeOverlaps(Place(input.decoded.blocks, /*realAddresses=*/true))) {
        out << "  overlap: " << overlap << '\n';
    }
    if (!input.decoded.blocks.empty()) {
        PrintImage(out, input);
    }
    if (input.refusal) {
        out << "  refused: " << *input.refusal << '\n';
        return false;
    }
    const bool matches = ChecksumMismatches(input).empty();
    if (!matches) {
        out << "  refused: a checksum differs from the data (--no-verify converts anyway)\n";
    }
    return matches;
}
