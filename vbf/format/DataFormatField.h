#pragma once
// The data format that a header's data_format_identifier statement names.
#include "vbf/DataFormat.h"
#include "vbf/format/HeaderFields.h"

namespace vbf {

// Stored when the header has no such statement.
DataFormat ReadDataFormat(const HeaderStatements& header);

}  // namespace vbf
