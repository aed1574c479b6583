#include "InfoReport.h"

#include <boost/crc.hpp>

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "HeaderFields.h"

using vbf::FindHeaderField;
using vbf::ReadHeaderNumber;

namespace {

constexpr const char* kReportedFields[] = {
    "vbf_version", "sw_part_number", "sw_part_type", "data_format_identifier", "ecu_address",
    "file_checksum",
};

// Block trailers: polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR.
using Crc16CcittFalse = boost::crc_optimal<16, 0x1021, 0xFFFF, 0, false, false>;

template <class Crc>
auto Checksum(const unsigned char* data, size_t length) {
    Crc crc;
    crc.process_bytes(data, length);
    return crc.checksum();
}

std::string Hex(uint64_t value, int digits) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}

void PrintHeaderFields(std::ostream& out, std::string_view header) {
    for (const char* name : kReportedFields) {
        if (const auto value = FindHeaderField(header, name)) {
            out << "  " << name << " = " << *value << '\n';
        }
    }
    const auto format = FindHeaderField(header, "data_format_identifier");
    if (format && ReadHeaderNumber(*format) != 0u) {
        out << "  warning: data_format_identifier " << *format
            << " means compressed or encrypted data; the image would hold it as stored\n";
    }
}

struct TrailerCheck {
    std::string stored;
    std::string verdict;
    bool ok;
};

// The builder accepts a last block whose trailer the file cuts short; such a block cannot
// be checked. It is shown plainly, but only a checksum that is there and differs fails.
TrailerCheck CheckTrailer(const vbf::BlockRecord& block, uint16_t computed) {
    if (block.trailerLength == 0) {
        return {"-", "MISSING: the file ends before the trailer", true};
    }
    if (block.trailerLength < vbf::kTrailerSize) {
        return {"-", "CUT: the file ends inside the trailer", true};
    }
    const uint16_t stored = static_cast<uint16_t>(block.trailer[0] << 8 | block.trailer[1]);
    const bool ok = stored == computed;
    return {Hex(stored, 4), ok ? "ok" : "MISMATCH", ok};
}

bool PrintBlocks(std::ostream& out, const unsigned char* input, uint64_t inputLength, const vbf::BlockScan& scan) {
    out << "  block  file offset  address     image offset      length  trailer  computed\n";
    bool allOk = true;
    size_t index = 0;
    vbf::ForEachBlock(input, inputLength, scan, [&](const vbf::BlockRecord& block) {
        const uint16_t computed = Checksum<Crc16CcittFalse>(block.data, block.length);
        const TrailerCheck trailer = CheckTrailer(block, computed);
        allOk = allOk && trailer.ok;
        out << "  " << std::setw(5) << ++index << "  " << Hex(block.fileOffset, 8) << "   "
            << Hex(block.address, 8) << "  " << Hex(block.address & vbf::kImageAddressMask, 8) << "  "
            << std::setw(10) << block.length << "  " << std::left << std::setw(7) << trailer.stored
            << "  " << std::setw(8) << Hex(computed, 4) << std::right << "  " << trailer.verdict
            << '\n';
    });
    return allOk;
}

bool PrintFileChecksum(std::ostream& out, std::string_view header, const unsigned char* body,
                       size_t bodyLength) {
    const uint32_t computed = Checksum<boost::crc_32_type>(body, bodyLength);
    out << "  file checksum: CRC-32 " << Hex(computed, 8) << ", file_checksum ";
    const auto stored = FindHeaderField(header, "file_checksum");
    if (!stored) {
        out << "absent\n";
        return true;
    }
    const bool ok = ReadHeaderNumber(*stored) == computed;
    out << *stored << ": " << (ok ? "ok" : "MISMATCH") << '\n';
    return ok;
}

// The stored addresses that blocks fill, before the image drops their top byte.
void PrintImage(std::ostream& out, const unsigned char* input, uint64_t inputLength, const vbf::BlockScan& scan) {
    out << "  image: " << scan.imageLength << " bytes, ";
    uint64_t low = UINT64_MAX;
    uint64_t high = 0;
    vbf::ForEachBlock(input, inputLength, scan, [&](const vbf::BlockRecord& block) {
        if (block.length > 0) {
            low = std::min<uint64_t>(low, block.address);
            high = std::max<uint64_t>(high, uint64_t{block.address} + block.length - 1);
        }
    });
    if (low == UINT64_MAX) {
        out << "no block holds data\n";
    } else {
        out << "addresses " << Hex(low, 8) << "-" << Hex(high, 8) << '\n';
    }
}

}  // namespace

bool PrintInfo(std::ostream& out, const unsigned char* input, uint64_t inputLength, const vbf::BlockScan& scan) {
    const std::string_view header(reinterpret_cast<const char*>(input), scan.headerEnd);
    PrintHeaderFields(out, header);
    const bool blocksOk = PrintBlocks(out, input, inputLength, scan);
    const bool fileOk = PrintFileChecksum(out, header, input + scan.headerEnd, inputLength - scan.headerEnd);
    PrintImage(out, input, inputLength, scan);
    return blocksOk && fileOk;
}
