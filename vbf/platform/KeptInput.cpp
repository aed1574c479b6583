/*
 * Reads a stream that can be read only once to its end, either into a vector in memory or into a
 * temporary file that is then rewound. Both read in fixed chunks and stop at the first short read.
 * Only afterwards does ferror tell a failure apart from the end of input. The system's error is
 * kept beside the status.
 */
#include "vbf/platform/KeptInput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "vbf/platform/FileSystem.h"

namespace vbf {

WholeInput ReadStream(std::FILE* stream) {
    WholeInput input;
    // Switched to binary first, so that no text-mode translation changes the bytes read.
    platform::SetBinaryMode(stream);
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    for (;;) {
        const std::size_t had = input.data.size();
        input.data.resize(had + kChunk);
        const std::size_t got = std::fread(input.data.data() + had, 1, kChunk, stream);
        // Shrinks the vector back to what was actually read, so the room left unread never stays
        // in the data.
        input.data.resize(had + got);
        if (got < kChunk) {
            break;
        }
    }
    if (std::ferror(stream)) {
        input.status = Status::ReadFailed;
        input.error = platform::LastError();
    }
    return input;
}

SpooledInput SpoolStream(std::FILE* stream) {
    SpooledInput spooled;
    spooled.file.reset(platform::OpenTemporaryFile(spooled.error));
    if (!spooled.file) {
        spooled.status = Status::OpenFailed;
        return spooled;
    }
    constexpr std::size_t kChunk = std::size_t{1} << 19;
    const std::unique_ptr<unsigned char[]> chunk(new unsigned char[kChunk]);
    for (;;) {
        const std::size_t got = std::fread(chunk.get(), 1, kChunk, stream);
        // A write to the temporary file that fails is reported as OpenFailed, the same as having
        // no file at all.
        if (got > 0 && std::fwrite(chunk.get(), 1, got, spooled.file.get()) != got) {
            spooled.status = Status::OpenFailed;
            spooled.error = platform::LastError();
            return spooled;
        }
        spooled.length += got;
        if (got < kChunk) {
            break;
        }
    }
    if (std::ferror(stream)) {
        spooled.status = Status::ReadFailed;
        spooled.error = platform::LastError();
    } else if (std::fflush(spooled.file.get()) != 0) {
        spooled.status = Status::OpenFailed;
        spooled.error = platform::LastError();
    } else {
        // Rewound so that the caller reads from the start; a seek that fails also becomes
        // OpenFailed.
        spooled.error = platform::SeekTo(spooled.file.get(), 0);
        spooled.status = spooled.error ? Status::OpenFailed : Status::Ok;
    }
    return spooled;
}

}  // namespace vbf
