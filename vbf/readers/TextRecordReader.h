#pragma once
// Intel HEX and Motorola S-record text read back into data at its addresses. A line ends in a
// line feed, a carriage return, or both (CR LF); a UTF-8 byte order mark before the first line
// and a Ctrl-Z (0x1A, the end of a DOS file) after the last are passed over, as are blanks
// (spaces, tabs) after a record and lines of blanks only; hex digits may be of either case.
// Nothing but blank lines may follow the end record: text after it is refused rather than left
// unread, since it is most often a second file joined on.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vbf {

enum class RecordFormat : std::uint8_t { IntelHex, SRecord };

// `text` without the UTF-8 byte order mark that an editor may put before it.
std::string_view WithoutByteOrderMark(std::string_view text);

// The format of text whose first character that is not a blank (space, tab, CR, LF), after a
// UTF-8 byte order mark if it has one, is ':' (Intel HEX) or 'S' or 's' (S-records); none
// otherwise.
std::optional<RecordFormat> RecordFormatOf(std::string_view text);

// The bytes of one data record, or of several that follow on from each other; never empty.
struct RecordData {
    std::uint32_t address;
    std::vector<unsigned char> bytes;
};

enum class RecordProblem : std::uint8_t {
    None,
    // A line that is neither blank nor starts with ':' (HEX) or 'S'/'s' (S-records), or whose
    // digits are not pairs of hex digits.
    NotARecord,
    // The length or count byte does not match the bytes on the line, or the record is too
    // short to hold the address its type has.
    LengthMismatch,
    Checksum,
    // HEX: a type other than 00 to 05; S-records: other than S0 to S9, or S4.
    UnknownType,
    // A record other than data whose bytes do not fit its type: HEX 02 or 04 without exactly
    // 2 bytes of data, 03 or 05 without exactly 4, an end record with data; S5 to S9 with data
    // after their address field.
    BadAddressRecord,
    // Data that reaches past address 0xFFFFFFFF.
    PastTheTop,
    // The text ends without its end record (HEX 01; S7, S8 or S9, or at least a last S5 or S6
    // count): it was cut short.
    NoEndRecord,
    // An S5 or S6 record whose count is not the number of S1/S2/S3 records before it.
    CountMismatch,
    // A line that is not blank after the end record (HEX 01; S7, S8 or S9), or an S0 header
    // record after a count record that ends the text: the start of another file joined on.
    TextAfterTheEnd,
};

struct RecordsRead {
    // The data in file order. A record that starts where the one before it ended continues
    // that one's RecordData, so that a large file takes few. On a problem, the data of the
    // records before it.
    std::vector<RecordData> data;
    RecordProblem problem = RecordProblem::None;
    // The 1-based line of the problem; for NoEndRecord, the line after the last.
    std::size_t line = 0;
};

// HEX data addresses are the base that the last 02 (value * 16) or 04 (value << 16) record
// set, 0 before any, plus the record's offset. After an 02 record the offset is that of an
// 8086 segment: a record's data that runs past offset 0xFFFF wraps round to offset 0 of the
// same segment. Otherwise the address is linear: the data runs on past the 64 KiB boundary.
// Start address records (03, 05) are checked and passed over.
RecordsRead ReadIntelHex(std::string_view text);
// The S0 header record is passed over; S5/S6 counts are checked against the data records. The
// end record (S7, S8, S9) may be missing where a count record ends the text, as writers leave
// it out where there is no start address; such a file ends at its count, where another file's
// header must not follow.
RecordsRead ReadSRecords(std::string_view text);

}  // namespace vbf
