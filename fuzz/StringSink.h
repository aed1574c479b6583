#pragma once
// A writer's output kept in memory, to be read back.
#include <string>
#include <system_error>

#include "vbf/writers/OutputFile.h"

class StringSink : public vbf::ByteSink {
public:
    std::error_code Write(const void* data, std::size_t size) override {
        bytes.append(static_cast<const char*>(data), size);
        return {};
    }
    std::error_code Commit() override { return {}; }

    std::string bytes;
};
