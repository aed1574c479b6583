#pragma once
// What the two text formats, Intel HEX and S-record, share: 32-bit addresses, data cut into
// records, and bytes written as pairs of upper-case hex digits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "vbf/writers/BlockWriter.h"
#include "vbf/Status.h"

namespace vbf {

// Ok when data that ends at `end` lies within the 32-bit addresses, else AddressTooHigh.
inline Status CheckAddresses(std::uint64_t end) {
    return end <= (std::uint64_t{1} << 32) ? Status::Ok : Status::AddressTooHigh;
}

// Cuts data into records of at most `maxLength` bytes (1 to kMaxLength) that never cross a
// multiple of `boundary`, and hands each to `record`. Data that goes on where the data before
// it ended continues the same record, so that the records do not depend on how the data came
// split into blocks.
class RecordCutter {
public:
    static constexpr unsigned kMaxLength = 255;
    using Record = std::function<void(std::uint64_t address, const unsigned char* data, std::uint64_t length)>;

    RecordCutter(unsigned maxLength, std::uint64_t boundary, Record record)
        : maxLength_(maxLength), boundary_(boundary), record_(std::move(record)) {}

    // Data in address order. The records that are complete go out; the rest waits for the
    // data that may continue it, or for Flush.
    void Add(const DataBlock& data);
    void Flush();

private:
    std::uint64_t Room(std::uint64_t start) const {
        return std::min<std::uint64_t>(maxLength_, boundary_ - start % boundary_);
    }

    const unsigned maxLength_;
    const std::uint64_t boundary_;
    const Record record_;
    unsigned char pending_[kMaxLength];
    std::uint64_t pendingAddress_ = 0;
    std::uint64_t pendingLength_ = 0;
};

// Upper-case hex digits for every byte value, so that a byte is written with one copy.
struct HexPairs {
    char digits[256][2];
};

constexpr HexPairs MakeHexPairs() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    HexPairs table{};
    for (int byte = 0; byte < 256; ++byte) {
        table.digits[byte][0] = kDigits[byte >> 4];
        table.digits[byte][1] = kDigits[byte & 15];
    }
    return table;
}

inline constexpr HexPairs kHexPairs = MakeHexPairs();

// Writes `byte` as two hex digits at `out`; returns where the next character goes.
inline char* PutHex(char* out, unsigned char byte) {
    std::memcpy(out, kHexPairs.digits[byte], 2);
    return out + 2;
}

}  // namespace vbf
