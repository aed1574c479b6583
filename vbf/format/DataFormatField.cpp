/*
 * Turns the header's data_format_identifier into a DataFormat: an absent statement counts as 0x00,
 * the low nibble must be zero, and the high nibble picks the compression.
 */
#include "vbf/format/DataFormatField.h"

namespace vbf {

DataFormat ReadDataFormat(const HeaderStatements& header) {
    DataFormat format;
    const auto written = header.First("data_format_identifier");
    format.written = written.value_or("0x00");
    const auto identifier = written ? ReadHeaderNumber(*written) : std::optional<std::uint32_t>(0);
    if (!identifier || *identifier > 0xFF) {
        format.status = Status::UnknownCompression;
        return format;
    }
    format.identifier = *identifier;
    // A nonzero low nibble, for example 0x21, is refused as encrypted before the compression is
    // looked at.
    if ((format.identifier & 0x0F) != 0) {
        format.status = Status::EncryptedData;
        return format;
    }
    switch (format.identifier >> 4) {
    case 0: format.compression = Compression::Stored; break;
    case 1: format.compression = Compression::Lzss; break;
    case 2: format.compression = Compression::Lzma; break;
    default: format.status = Status::UnknownCompression; break;
    }
    return format;
}

}  // namespace vbf
