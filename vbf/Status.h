#pragma once
// Why the library refused a file or could not finish. Callers word the messages.
#include <cstdint>

namespace vbf {

enum class Status : std::uint8_t {
    Ok,
    // The container
    HeaderNotFound,     // no line starting with "}" ends the header
    HeaderTooLong,      // no header ends within the longest that the reading allows
    HeaderUnclosed,     // the header's braces never close
    HeaderEndsFile,     // the "}" that would end the header is the file's last byte
    NotVbf,             // "vbf" is not in the header
    NoDataBlocks,       // nothing follows the header that could be a block
    BlockPastEnd,       // a block's data runs past the end of the file
    BlockOutsideImage,  // a block ends beyond the image's capacity
    // The files
    OpenFailed,         // a file cannot be opened, or a temporary one made and written
    ReadFailed,         // the input cannot be read whole
    EmptyFile,          // the input holds no byte
    // The data
    EncryptedData,          // data_format_identifier names an encryption
    UnknownCompression,     // data_format_identifier names a compression not known here
    CorruptCompressedData,  // a block's compressed data cannot be decoded
    DecodedTooLarge,        // the decoded data would pass the limit on one file's data
    DecoderNeedsMoreMemory, // a compressed stream asks for more memory than its decoder may take
    SpanTooLarge,           // the addresses span more than a real-address binary may hold
    AddressTooHigh,         // data lies past 0xFFFFFFFF, where a format's addresses end
};

}  // namespace vbf
