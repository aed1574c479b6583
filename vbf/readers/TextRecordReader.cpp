#include "vbf/readers/TextRecordReader.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vbf {

namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 32;
// The offsets of an 8086 segment, which an Intel HEX 02 record sets.
constexpr std::uint64_t kSegmentSize = 0x10000;
// What a HEX record holds at most: length, offset, type, 255 bytes of data and checksum.
constexpr std::size_t kLongestHexRecord = 1 + 2 + 1 + 255 + 1;
// An S-record's count byte, then the 255 bytes it counts at most.
constexpr std::size_t kLongestSRecord = 1 + 255;
// Marks a character that is not a hex digit; above any digit's value.
constexpr unsigned char kNotHex = 0x10;

constexpr std::array<unsigned char, 256> MakeHexValues() {
    std::array<unsigned char, 256> values{};
    for (unsigned char& value : values) value = kNotHex;
    for (int digit = 0; digit < 10; ++digit) values['0' + digit] = static_cast<unsigned char>(digit);
    for (int digit = 0; digit < 6; ++digit) {
        values['A' + digit] = static_cast<unsigned char>(10 + digit);
        values['a' + digit] = static_cast<unsigned char>(10 + digit);
    }
    return values;
}

constexpr std::array<unsigned char, 256> kHexValues = MakeHexValues();

// Ctrl-Z, which DOS programs write at the end of a text file.
constexpr char kDosEnd = '\x1A';

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// `text` before its Ctrl-Z, where that is the last character but blanks.
std::string_view WithoutDosEnd(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    return end > 0 && text[end - 1] == kDosEnd ? text.substr(0, end - 1) : text;
}

// The lines of a text one at a time, without their line ends (LF, CR LF or CR) and the blanks
// after them; lines of blanks only are passed over, and so are a byte order mark before the
// first line and a Ctrl-Z after the last.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(WithoutDosEnd(WithoutByteOrderMark(text))) {}

    bool Next(std::string_view& line) {
        while (at_ < text_.size()) {
            ++number_;
            const std::size_t end = EndOfLine(at_);
            line = text_.substr(at_, end - at_);
            at_ = end + (text_.compare(end, 2, "\r\n") == 0 ? 2 : 1);
            while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
            if (!line.empty()) return true;
        }
        return false;
    }

    // The 1-based number of the line that Next gave last; once it has given them all, of the
    // last line of the text.
    std::size_t Number() const { return number_; }

private:
    // Where the line that starts at `at` ends: at its CR or LF, or at the end of the text.
    std::size_t EndOfLine(std::size_t at) const {
        while (at < text_.size() && text_[at] != '\n' && text_[at] != '\r') ++at;
        return at;
    }

    const std::string_view text_;
    std::size_t at_ = 0;
    std::size_t number_ = 0;
};

// Whether `digits` are pairs of hex digits. The bytes of the first `capacity` pairs go to
// `bytes`; the rest are only checked, so that any line can be read into a record's room.
bool ReadHexPairs(std::string_view digits, unsigned char* bytes, std::size_t capacity) {
    if (digits.size() % 2 != 0) return false;
    unsigned seen = 0;
    for (std::size_t i = 0; i < digits.size() / 2; ++i) {
        const unsigned high = kHexValues[static_cast<unsigned char>(digits[2 * i])];
        const unsigned low = kHexValues[static_cast<unsigned char>(digits[2 * i + 1])];
        seen |= high | low;
        if (i < capacity) bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return seen < kNotHex;
}

unsigned Sum(const unsigned char* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
    return sum & 0xFF;
}

// The big-endian number in `count` bytes.
std::uint64_t Number(const unsigned char* bytes, unsigned count) {
    std::uint64_t number = 0;
    for (unsigned i = 0; i < count; ++i) number = number << 8 | bytes[i];
    return number;
}

// Adds a record's data, which lies below kTop, continuing the last RecordData when it starts
// where that one ends.
void AddData(std::vector<RecordData>& data, std::uint64_t address, const unsigned char* bytes, std::size_t length) {
    if (length == 0) return;
    if (!data.empty() && data.back().address + std::uint64_t{data.back().bytes.size()} == address) {
        data.back().bytes.insert(data.back().bytes.end(), bytes, bytes + length);
    } else {
        data.push_back({static_cast<std::uint32_t>(address), std::vector<unsigned char>(bytes, bytes + length)});
    }
}

enum class SRecordKind { Header, Data, Count, End };

struct SRecordType {
    SRecordKind kind;
    unsigned addressBytes;
};

// S0 to S9 but S4; none for any other.
std::optional<SRecordType> SRecordTypeOf(char type) {
    switch (type) {
    case '0': return SRecordType{SRecordKind::Header, 2};
    case '1': return SRecordType{SRecordKind::Data, 2};
    case '2': return SRecordType{SRecordKind::Data, 3};
    case '3': return SRecordType{SRecordKind::Data, 4};
    case '5': return SRecordType{SRecordKind::Count, 2};
    case '6': return SRecordType{SRecordKind::Count, 3};
    case '7': return SRecordType{SRecordKind::End, 4};
    case '8': return SRecordType{SRecordKind::End, 3};
    case '9': return SRecordType{SRecordKind::End, 2};
    default: return std::nullopt;
    }
}

RecordsRead Failed(RecordsRead& read, RecordProblem problem, std::size_t line) {
    read.problem = problem;
    read.line = line;
    return std::move(read);
}

// What was read up to the end record, unless a line that is not blank follows it.
RecordsRead Ended(RecordsRead& read, Lines& lines) {
    std::string_view line;
    if (lines.Next(line)) return Failed(read, RecordProblem::TextAfterTheEnd, lines.Number());
    return std::move(read);
}

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return text;
}

std::optional<RecordFormat> RecordFormatOf(std::string_view text) {
    for (const char c : WithoutByteOrderMark(text)) {
        if (IsBlank(c)) continue;
        if (c == ':') return RecordFormat::IntelHex;
        if (c == 'S' || c == 's') return RecordFormat::SRecord;
        return std::nullopt;
    }
    return std::nullopt;
}

RecordsRead ReadIntelHex(std::string_view text) {
    RecordsRead read;
    Lines lines(text);
    std::uint64_t base = 0;
    bool segmented = false;  // the base is an 02 record's segment, within which offsets wrap
    unsigned char bytes[kLongestHexRecord];
    for (std::string_view line; lines.Next(line);) {
        const std::size_t at = lines.Number();
        if (line[0] != ':' || !ReadHexPairs(line.substr(1), bytes, sizeof bytes)) {
            return Failed(read, RecordProblem::NotARecord, at);
        }
        const std::size_t count = (line.size() - 1) / 2;
        if (count == 0 || count != bytes[0] + 5u) return Failed(read, RecordProblem::LengthMismatch, at);
        if (Sum(bytes, count) != 0) return Failed(read, RecordProblem::Checksum, at);
        const unsigned length = bytes[0];
        const unsigned char* const data = bytes + 4;
        switch (bytes[3]) {
        case 0x00: {
            const std::uint64_t offset = Number(bytes + 1, 2);
            if (base + offset + length > kTop) return Failed(read, RecordProblem::PastTheTop, at);
            const std::size_t beforeWrap = segmented ? std::min<std::uint64_t>(length, kSegmentSize - offset) : length;
            AddData(read.data, base + offset, data, beforeWrap);
            AddData(read.data, base, data + beforeWrap, length - beforeWrap);
            break;
        }
        case 0x01:
            if (length != 0) return Failed(read, RecordProblem::BadAddressRecord, at);
            return Ended(read, lines);
        case 0x02:
        case 0x04:
            if (length != 2) return Failed(read, RecordProblem::BadAddressRecord, at);
            segmented = bytes[3] == 0x02;
            base = Number(data, 2) << (segmented ? 4 : 16);
            break;
        case 0x03:
        case 0x05:
            if (length != 4) return Failed(read, RecordProblem::BadAddressRecord, at);
            break;
        default:
            return Failed(read, RecordProblem::UnknownType, at);
        }
    }
    return Failed(read, RecordProblem::NoEndRecord, lines.Number() + 1);
}

RecordsRead ReadSRecords(std::string_view text) {
    RecordsRead read;
    Lines lines(text);
    std::uint64_t dataRecords = 0;
    bool counted = false;  // the last record read is a count record
    unsigned char bytes[kLongestSRecord];
    for (std::string_view line; lines.Next(line);) {
        const std::size_t at = lines.Number();
        if ((line[0] != 'S' && line[0] != 's') || line.size() < 2 ||
            !ReadHexPairs(line.substr(2), bytes, sizeof bytes)) {
            return Failed(read, RecordProblem::NotARecord, at);
        }
        const std::size_t count = (line.size() - 2) / 2;
        if (count == 0 || count != bytes[0] + 1u) return Failed(read, RecordProblem::LengthMismatch, at);
        if (Sum(bytes, count) != 0xFF) return Failed(read, RecordProblem::Checksum, at);
        const std::optional<SRecordType> type = SRecordTypeOf(line[1]);
        if (!type) return Failed(read, RecordProblem::UnknownType, at);
        // The count byte and the checksum around the address and data.
        if (count < 2 + type->addressBytes) return Failed(read, RecordProblem::LengthMismatch, at);
        const std::uint64_t address = Number(bytes + 1, type->addressBytes);
        const unsigned char* const data = bytes + 1 + type->addressBytes;
        const std::size_t length = count - 2 - type->addressBytes;
        if (counted && type->kind == SRecordKind::Header) return Failed(read, RecordProblem::TextAfterTheEnd, at);
        counted = type->kind == SRecordKind::Count;
        switch (type->kind) {
        case SRecordKind::Header:
            break;
        case SRecordKind::Data:
            if (address + length > kTop) return Failed(read, RecordProblem::PastTheTop, at);
            AddData(read.data, address, data, length);
            ++dataRecords;
            break;
        case SRecordKind::Count:
            if (length != 0) return Failed(read, RecordProblem::BadAddressRecord, at);
            if (address != dataRecords) return Failed(read, RecordProblem::CountMismatch, at);
            break;
        case SRecordKind::End:
            if (length != 0) return Failed(read, RecordProblem::BadAddressRecord, at);
            return Ended(read, lines);
        }
    }
    // Writers leave out S7, S8 and S9 where there is no start address, but end with a count.
    return counted ? read : Failed(read, RecordProblem::NoEndRecord, lines.Number() + 1);
}

}  // namespace vbf
