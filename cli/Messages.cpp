#include "Messages.h"

const char* StatusMessage(vbf::Status status) {
    using vbf::Status;
    switch (status) {
    case Status::Ok: return "converted";
    case Status::HeaderNotFound: return "Header vbf is not found";
    case Status::NotVbf: return "Is not vbf";
    case Status::NoDataBlocks: return "Нет блоков данных";
    case Status::BlockPastEnd: return "Data block runs past end of file";
    case Status::BlockOutsideImage: return "Data block is outside the image";
    case Status::OpenFailed: return "Error open file";
    case Status::ReadFailed: return "Error read file";
    case Status::EmptyFile: return "Length file 0 byte";
    case Status::FileTooLarge: return "File is too large";
    case Status::WriteFailed: return "Error write file";
    case Status::EncryptedData: return "encrypted data is not supported";
    case Status::UnknownCompression: return "the compression is not supported";
    case Status::CorruptCompressedData: return "compressed data is corrupt";
    case Status::DecodedTooLarge: return "decoded data exceeds 4 GiB";
    case Status::ChecksumMismatch: return "checksum mismatch";
    case Status::SpanTooLarge: return "the addresses span more than 1 GiB";
    }
    return "unknown failure";
}
