/*
 * RecordCutter::Add fills any unfinished record first, then emits every whole record the block
 * holds, and keeps the shorter tail in pending_ until the next block or Flush emits it.
 */
#include "vbf/writers/TextRecords.h"

namespace vbf {

void RecordCutter::Add(const DataBlock& data) {
    std::uint64_t address = data.address;
    const unsigned char* bytes = data.data;
    std::uint64_t left = data.length;
    // A gap means the next data cannot continue the pending record, so that record goes out short.
    if (pendingLength_ > 0 && address != pendingAddress_ + pendingLength_) {
        Flush();
    }
    if (pendingLength_ > 0) {
        // Room(pendingAddress_) is the full size of the pending record; e.g. maxLength 16 and 10
        // bytes pending take at most 6 more.
        const std::uint64_t taken = std::min(left, Room(pendingAddress_) - pendingLength_);
        std::memcpy(pending_ + pendingLength_, bytes, taken);
        pendingLength_ += taken;
        address += taken;
        bytes += taken;
        left -= taken;
        if (pendingLength_ < Room(pendingAddress_)) {
            return;
        }
        Flush();
    }
    // A tail shorter than its room waits; room is at least 1, so zero bytes left add nothing.
    for (std::uint64_t room = Room(address); left >= room; room = Room(address)) {
        record_(address, bytes, room);
        address += room;
        bytes += room;
        left -= room;
    }
    std::memcpy(pending_, bytes, left);
    pendingAddress_ = address;
    pendingLength_ = left;
}

void RecordCutter::Flush() {
    if (pendingLength_ > 0) {
        record_(pendingAddress_, pending_, pendingLength_);
        pendingLength_ = 0;
    }
}

}  // namespace vbf
