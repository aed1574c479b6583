#pragma once
// The data format that a header's data_format_identifier statement names.
#include <string_view>

#include "vbf/DataFormat.h"

namespace vbf {

// Stored when the header has no such statement.
DataFormat ReadDataFormat(std::string_view header);

}  // namespace vbf
