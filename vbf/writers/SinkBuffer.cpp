#include "vbf/writers/SinkBuffer.h"

#include <cstring>

namespace vbf {

SinkBuffer::SinkBuffer(ByteSink& sink) : sink_(sink), buffer_(new char[kCapacity]) {}

char* SinkBuffer::Reserve(std::size_t size) {
    if (kCapacity - used_ < size) {
        Flush();
    }
    return buffer_.get() + used_;
}

// Data as large as the buffer goes to the sink as it is rather than through the buffer.
void SinkBuffer::Append(const void* data, std::size_t size) {
    if (size < kCapacity) {
        std::memcpy(Reserve(size), data, size);
        used_ += size;
        return;
    }
    Flush();
    if (!error_) {
        error_ = sink_.Write(data, size);
    }
}

std::error_code SinkBuffer::Commit() {
    Flush();
    if (!error_) {
        error_ = sink_.Commit();
    }
    return error_;
}

void SinkBuffer::Flush() {
    if (!error_ && used_ > 0) {
        error_ = sink_.Write(buffer_.get(), used_);
    }
    used_ = 0;
}

}  // namespace vbf
