#pragma once
// Gathers a writer's many small pieces into large writes to a sink, and keeps the first
// failure, so that a writer can format its output without checking every piece and learn at
// the end whether all of it arrived.
#include <cstddef>
#include <memory>
#include <system_error>

#include "vbf/writers/OutputFile.h"

namespace vbf {

class SinkBuffer {
public:
    static constexpr std::size_t kCapacity = std::size_t{1} << 16;

    explicit SinkBuffer(ByteSink& sink);

    // Room for `size` bytes (at most kCapacity) after what is gathered; Advance over the
    // bytes put there.
    char* Reserve(std::size_t size);
    void Advance(std::size_t used) { used_ += used; }
    void Append(const void* data, std::size_t size);
    // Writes out what is gathered and commits the sink; the first failure of all, if any.
    std::error_code Commit();

private:
    void Flush();

    ByteSink& sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::error_code error_;
};

}  // namespace vbf
