/*
 * Checks Intel HEX and S-record text against the writers' rules and rebuilds the address-to-byte
 * map it describes. Lines splits the text on line feeds, Bytes turns each record's hex digits into
 * bytes, and BigEndian reads the address fields. Placer writes data records into the shared Memory
 * and requires that no record starts before the previous one ends. Each reader checks counts,
 * checksums, record types and record order, and Require aborts the run at the first broken rule.
 */
#include "fuzz/RecordReaders.h"

#include <vector>

#include "fuzz/FuzzSupport.h"

namespace {

// Lower-case digits are refused because the writers must produce upper case. The return after
// Require is never reached, because Require aborts.
int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    Require(false, "a record holds something other than an upper-case hex digit");
    return 0;
}

// The lines of `text`, each of which must end in a line feed and hold no carriage return.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Text that does not end in a line feed aborts the run. Empty text yields no lines.
        Require(end != std::string_view::npos, "the last line has no line feed");
        lines.push_back(text.substr(0, end));
        Require(lines.back().find('\r') == std::string_view::npos, "a line holds a carriage return");
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The bytes that the hex digits of `digits` stand for.
std::vector<unsigned char> Bytes(std::string_view digits) {
    Require(digits.size() % 2 == 0, "a record has an odd number of digits");
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        // The first digit gives the high nibble, so "3F" gives 3 << 4 | 15 = 0x3F.
        bytes.push_back(static_cast<unsigned char>(Digit(digits[i]) << 4 | Digit(digits[i + 1])));
    }
    return bytes;
}

std::uint64_t BigEndian(const unsigned char* bytes, unsigned count) {
    std::uint64_t value = 0;
    // The most significant byte comes first, so bytes 0x12, 0x34 with a count of 2 give 0x1234.
    for (unsigned i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

// Puts data records' bytes into memory, each record after the one before it.
class Placer {
public:
    explicit Placer(Memory& memory) : memory_(memory) {}
    void Place(std::uint64_t address, const unsigned char* data, std::size_t length) {
        // A record may start exactly where the last one ended, but it may not overlap it or go
        // back. With next_ at 0, the first record may start anywhere.
        Require(address >= next_, "a record is not past the one before it");
        for (std::size_t i = 0; i < length; ++i) memory_[address + i] = data[i];
        next_ = address + length;
    }

private:
    Memory& memory_;
    std::uint64_t next_ = 0;
};

}  // namespace

Memory ReadIntelHex(std::string_view text, unsigned lineBytes) {
    Memory memory;
    Placer placer(memory);
    const std::vector<std::string_view> lines = Lines(text);
    Require(!lines.empty(), "an Intel HEX text without records");
    // A signed 64-bit value holds both -1 and any 16-bit upper address.
    std::int64_t upper = -1;  // none set yet
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The minimum of 11 characters is the colon plus count (2), address (4), type (2) and
        // checksum (2).
        Require(lines[i].size() >= 11 && lines[i][0] == ':', "an Intel HEX record without its colon or fields");
        const std::vector<unsigned char> record = Bytes(lines[i].substr(1));
        // A record is a count byte, two address bytes, a type byte, the data and a checksum byte,
        // which makes 5 + count bytes.
        Require(record.size() == 5u + record[0], "an Intel HEX record's count does not match its length");
        unsigned sum = 0;
        for (unsigned char byte : record) sum += byte;
        // All bytes, the checksum included, must sum to 0 modulo 256.
        Require(sum % 256 == 0, "an Intel HEX record's checksum is wrong");
        const unsigned address = static_cast<unsigned>(BigEndian(&record[1], 2));
        const unsigned char* const data = &record[4];
        const unsigned count = record[0];
        switch (record[3]) {
        case 0x00:
            Require(upper >= 0, "a data record comes before any extended linear address");
            Require(count >= 1 && count <= lineBytes, "a data record holds more bytes than a line may");
            // For example, address 0xFFF0 with 16 bytes reaches exactly 0x10000 and passes, while
            // 17 bytes would be refused.
            Require(address + count <= 0x10000, "a data record crosses a 64 KiB boundary");
            // The upper address 0x0001 with the record address 0x8000 places the data at 0x18000.
            placer.Place(static_cast<std::uint64_t>(upper) << 16 | address, data, count);
            break;
        case 0x04: {
            Require(count == 2 && address == 0, "a malformed extended linear address record");
            const auto set = static_cast<std::int64_t>(BigEndian(data, 2));
            // The writer emits an extended address record only when the upper 16 bits change.
            Require(set != upper, "an extended linear address record that changes nothing");
            upper = set;
            break;
        }
        case 0x01:
            Require(count == 0 && address == 0, "a malformed end of file record");
            Require(i + 1 == lines.size(), "records after the end of file record");
            return memory;
        default:
            Require(false, "a record of a type the writer never writes");
        }
    }
    // Leaving the loop means no end of file record was found.
    Require(false, "no end of file record");
    return memory;
}

Memory ReadSRecords(std::string_view text, unsigned lineBytes, std::string_view header) {
    Memory memory;
    Placer placer(memory);
    const std::vector<std::string_view> lines = Lines(text);
    Require(lines.size() >= 3, "an S-record text without header, count and terminator");
    char dataType = 0;
    std::uint64_t dataRecords = 0;
    bool countFound = false;
    bool terminated = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Require(lines[i].size() >= 4 && lines[i][0] == 'S', "an S-record without its S");
        const char type = lines[i][1];
        const std::vector<unsigned char> record = Bytes(lines[i].substr(2));
        // The count covers the address, data and checksum, so the record is that count plus the
        // count byte itself.
        Require(record.size() == 1u + record[0], "an S-record's count does not match its length");
        unsigned sum = 0;
        for (unsigned char byte : record) sum += byte;
        // All bytes, count and checksum included, must sum to 0xFF modulo 256.
        Require(sum % 256 == 0xFF, "an S-record's checksum is wrong");
        // S0, S1, S5 and S9 carry 2 address bytes; S2, S6 and S8 carry 3; S3 and S7 carry 4.
        // Unknown types also get 4 and are refused in the switch below.
        const unsigned addressBytes = type == '0' || type == '1' || type == '5' || type == '9' ? 2
                                      : type == '2' || type == '6' || type == '8'              ? 3
                                                                                               : 4;
        Require(record[0] >= addressBytes + 1, "an S-record too short for its address");
        const std::uint64_t address = BigEndian(&record[1], addressBytes);
        const unsigned char* const data = &record[1 + addressBytes];
        // The data length leaves out the address bytes and the checksum byte.
        const std::size_t length = record[0] - addressBytes - 1;
        if (i == 0) {
            Require(type == '0' && address == 0, "the text does not start with a header record");
            // Only the first 252 bytes of `header` are compared; a shorter header is compared
            // whole.
            Require(std::string_view(reinterpret_cast<const char*>(data), length) == header.substr(0, 252),
                    "the header record does not hold the header");
            continue;
        }
        switch (type) {
        case '1':
        case '2':
        case '3':
            Require(!countFound, "a data record after the count");
            Require(dataType == 0 || dataType == type, "data records of more than one type");
            Require(length >= 1 && length <= lineBytes, "a data record holds more bytes than a line may");
            dataType = type;
            ++dataRecords;
            placer.Place(address, data, length);
            break;
        case '5':
        case '6':
            // The count record must come second to last, just before the terminator.
            Require(length == 0 && !countFound && i + 2 == lines.size(), "a misplaced count record");
            // The count record's address field carries the number of data records.
            Require(address == dataRecords, "the count record's count is wrong");
            // S6 is required exactly when the count exceeds 0xFFFF.
            Require((type == '6') == (dataRecords > 0xFFFF), "the count record is of the wrong type");
            countFound = true;
            break;
        case '7':
        case '8':
        case '9':
            Require(length == 0 && address == 0, "a malformed terminator");
            Require(i + 1 == lines.size(), "records after the terminator");
            Require(countFound, "no count record");
            // Indexing "987" maps S1 to S9, S2 to S8 and S3 to S7. A text with no data records
            // must end with S9.
            Require(type == "987"[(dataType == 0 ? '1' : dataType) - '1'], "the terminator does not match the data");
            terminated = true;
            break;
        default:
            Require(false, "a record of a type the writer never writes");
        }
    }
    Require(terminated, "no terminator");
    // The map is ordered, so its last key is the highest address written.
    const std::uint64_t highest = memory.empty() ? 0 : memory.rbegin()->first;
    // For example, a highest address of 0x10000 requires S2 records.
    const char smallest = highest <= 0xFFFF ? '1' : highest <= 0xFFFFFF ? '2' : '3';
    Require(memory.empty() || dataType == smallest, "the data records are not the smallest type for the addresses");
    return memory;
}
