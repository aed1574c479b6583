#include "vbf/writers/StreamSink.h"

#include <cerrno>

#include "vbf/platform/FileSystem.h"

namespace vbf {

StreamSink::StreamSink(std::FILE* stream) : stream_(stream) { platform::SetBinaryMode(stream_); }

std::error_code StreamSink::Write(const void* data, std::size_t size) {
    if (!error_ && size > 0) {
        errno = 0;  // some C libraries leave it alone on a failed stream write
        if (std::fwrite(data, 1, size, stream_) != size) {
            error_ = platform::LastError();
        }
    }
    return error_;
}

std::error_code StreamSink::Commit() {
    if (!error_) {
        errno = 0;
        if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
            error_ = platform::LastError();
        }
    }
    return error_;
}

}  // namespace vbf
