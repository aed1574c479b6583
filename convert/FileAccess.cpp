#include "convert/FileAccess.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "toolkit/Application.h"
#include "vbf/platform/FileIdentity.h"
#include "vbf/platform/FileSystem.h"
#include "vbf/platform/LargeBuffer.h"
#include "convert/Messages.h"
#include "vbf/writers/OutputFile.h"
#include "vbf/platform/Paths.h"

namespace {

constexpr size_t kReadChunk = size_t{1} << 18;

void Show(const char* text, const char* caption) { Application->MessageBox(text, caption, 0); }

// A named pipe, a socket or a device is not opened at all: opening a pipe waits for a writer
// that may never come, and measuring then reading it would take two different streams of
// bytes. A folder still opens where the system lets it, and fails when read.
vbf::platform::OpenedFile OpenForReading(const AnsiString& path) {
    std::error_code unknown;
    const std::filesystem::file_status status = std::filesystem::status(vbf::PathFromNarrow(path.str()), unknown);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status)) {
        return nullptr;
    }
    return vbf::platform::OpenedFile(std::fopen(path.c_str(), "rb"));
}

enum class CountResult { Counted, ReadFailed, TooLarge };

// Counts in large chunks and stops at the limit, so the count never wraps.
CountResult CountBytes(std::FILE* file, uint32_t& length) {
    // A big array: a single page fault instead of one per small page.
    const vbf::LargeArray chunk = vbf::NewLargeArray(kReadChunk);
    uint64_t count = 0;
    for (;;) {
        const size_t got = std::fread(chunk.get(), 1, kReadChunk, file);
        count += got;
        if (count >= kMaxInputLength) {
            return CountResult::TooLarge;
        }
        if (got < kReadChunk) {
            length = static_cast<uint32_t>(count);
            return std::ferror(file) ? CountResult::ReadFailed : CountResult::Counted;
        }
    }
}

}  // namespace

void GetFileLength(const AnsiString& path, uint32_t& length) {
    using namespace Messages;
    uint32_t count = 0;
    CountResult result;
    {
        const vbf::platform::OpenedFile file = OpenForReading(path);
        if (!file) {
            Show(kErrorOpenFile, kCaptionMessage);
            return;
        }
        result = CountBytes(file.get(), count);
    }
    if (result == CountResult::ReadFailed) {
        Show(kErrorReadFile, kCaptionMessage);
    } else if (result == CountResult::TooLarge) {
        Show(kFileTooLarge, kCaptionMessage);
    } else {
        length = count;
        if (count == 0) {
            Show(kEmptyFile, kCaptionMessage);
        }
    }
}

unsigned char LoadFile(const AnsiString& path, unsigned char* buffer, uint32_t length) {
    using namespace Messages;
    size_t items;
    {
        const vbf::platform::OpenedFile file = OpenForReading(path);
        if (!file) {
            Show(kErrorOpenFile, kCaptionMessage);
            return 1;
        }
        // One item of `length` bytes: it arrives whole or not at all.
        items = std::fread(buffer, length, 1, file.get());
    }
    if (items != 1) {
        Show(kErrorReadFile, kCaptionMessage);
        return 2;
    }
    return 0;
}

AnsiString MakeBaseName(const AnsiString& path, PathRules rules) { return vbf::BaseName(path.str(), rules); }

unsigned char CheckOutputIsNotInput(const AnsiString& inputPath, const AnsiString& outputName) {
    if (vbf::IsSameFile(vbf::PathFromNarrow(inputPath.str()), vbf::PathFromNarrow(outputName.str()))) {
        Show(Messages::kOutputIsInput, Messages::kCaptionErrorRu);
        return 1;
    }
    return 0;
}

unsigned char SaveFile(const AnsiString& baseName, const AnsiString& extension,
                       const unsigned char* buffer, const uint32_t& length,
                       const AnsiString& errorText) {
    const AnsiString name = baseName + "." + extension;
    if (vbf::WriteFileSafely(vbf::PathFromNarrow(name.str()), buffer, length)) {
        Show(errorText.c_str(), Messages::kCaptionErrorRu);
        return 1;
    }
    return 0;
}
