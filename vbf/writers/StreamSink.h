#pragma once
// An output that goes to an open stream, standard output above all, rather than to a file
// of its own. The bytes go out as they are: the stream is switched to binary mode.
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "vbf/writers/OutputFile.h"

namespace vbf {

class StreamSink : public ByteSink {
public:
    // The stream stays the caller's: it is never closed here.
    explicit StreamSink(std::FILE* stream);

    // After a failure every later write fails with the same reason.
    std::error_code Write(const void* data, std::size_t size) override;
    // Flushes the stream; the first failure of all the writes and the flush, if any.
    std::error_code Commit() override;

private:
    std::FILE* stream_;
    std::error_code error_;
};

// The output a program's user names: standard output for "-", otherwise the file `name` (UTF-8)
// as an OutputFile, which appears only once committed; `error` says why it cannot be opened.
std::unique_ptr<ByteSink> OpenOutput(const std::string& name, std::error_code& error);

}  // namespace vbf
