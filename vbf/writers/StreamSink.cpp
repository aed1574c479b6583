/*
 * A ByteSink over a C stream that is put in binary mode. It keeps the first failure, after which
 * writes and the commit do nothing and return that failure.
 */
#include "vbf/writers/StreamSink.h"

#include <cerrno>
#include <filesystem>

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
        // Besides flushing the buffered bytes, ferror catches a failure of an earlier buffered
        // write.
        if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
            error_ = platform::LastError();
        }
    }
    return error_;
}

std::unique_ptr<ByteSink> OpenOutput(const std::string& name, std::error_code& error) {
    if (name == "-") return std::make_unique<StreamSink>(stdout);
    // The OutputFile is returned even when opening fails, with error set, so the caller must check
    // error.
    auto file = std::make_unique<OutputFile>();
    error = file->Open(std::filesystem::u8path(name));
    return file;
}

}  // namespace vbf
