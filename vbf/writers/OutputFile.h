#pragma once
// Output that never costs the user a file. The bytes go to a new temporary file in the
// target's folder, with a short name of its own (".tessarin-<8 hex digits>.tmp", so that any
// name the folder takes for the target works); only when they are all written, flushed, on
// the disk and closed does that file take the target's place, in one rename, with the
// permissions of the file it replaces. Until then the target is exactly as it was, an old file or none at all; a failure
// removes the temporary file, and a process killed meanwhile leaves at most that file.
//
// A target that is a symbolic link is written where the link points, and the link stays.
// Only a regular file is ever replaced: a folder or a device in the target's place is
// refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vbf {

// Where an output's bytes go: a file that appears only when committed, or a stream.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual std::error_code Write(const void* data, std::size_t size) = 0;
    // Everything written has reached its destination.
    virtual std::error_code Commit() = 0;
};

// Where an output's bytes go when they are written at their places rather than in order.
class PositionedSink {
public:
    virtual ~PositionedSink() = default;
    virtual std::error_code WriteAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
    // Copies `length` bytes of `input` at `inputOffset` to `offset` without reading them into
    // the process, where the system can; `copied` tells how many (see platform::CopyRange).
    virtual std::error_code CopyAt(std::uint64_t offset, std::FILE* input, std::uint64_t inputOffset,
                                   std::uint64_t length, std::uint64_t& copied) {
        (void)offset, (void)input, (void)inputOffset, (void)length;
        copied = 0;
        return {};
    }
};

// An output finished and not yet in place, held apart from its OutputFile: its temporary
// file is `temporaryName` in the destination's folder.
struct FinishedOutput {
    std::filesystem::path destination;
    std::filesystem::path::string_type temporaryName;
    bool durable = false;  // it replaces a file, and is on the disk

    std::filesystem::path Temporary() const { return destination.parent_path() / temporaryName; }
};
// A name in `folder` for a temporary file or folder, ".tessarin-<8 random hex digits>.tmp",
// short so that it fits wherever the target's name does.
std::filesystem::path TemporaryNameIn(const std::filesystem::path& folder);

// Renames the finished temporary file over its destination; on failure, it goes. Both refuse
// an output that names no temporary file.
std::error_code Publish(const FinishedOutput& output);
// Removes the finished temporary file.
void Discard(const FinishedOutput& output) noexcept;

class OutputFile : public ByteSink, public PositionedSink {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // An output that was not committed is abandoned: its temporary file goes.
    ~OutputFile();

    // Creates the temporary file for `target`, with the permissions of the file it is to
    // replace, if any.
    std::error_code Open(const std::filesystem::path& target);
    std::error_code Write(const void* data, std::size_t size) override;
    // Writes at a place of the file instead of at its end; an output is written either
    // this way or by Write, not both.
    std::error_code WriteAt(std::uint64_t offset, const void* data, std::size_t size) override;
    std::error_code CopyAt(std::uint64_t offset, std::FILE* input, std::uint64_t inputOffset, std::uint64_t length,
                           std::uint64_t& copied) override;
    // Finish, then Publish.
    std::error_code Commit() override;
    // Commit in two steps, so that many outputs can be completed one at a time and then put
    // in place together without keeping each one open. Finish flushes, syncs and closes the
    // temporary file: the output is complete, but the target is still as it was. The bytes are
    // put on the disk first when the output replaces a file, so that a crash cannot leave
    // the user's old file replaced by an incomplete one. Release then hands the finished file
    // over: from then on, Publish or Discard it. An output not finished, or released
    // already, hands over nothing (an empty destination), which Publish refuses.
    std::error_code Finish();
    FinishedOutput Release();
private:
    std::error_code TakeTargetsPermissions();
    void Abandon() noexcept;

    std::filesystem::path destination_;  // the target, or where its links lead
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
    bool durable_ = false;  // as FinishedOutput's
};

// Writes `size` bytes of `data` as the whole new content of `target`, through an OutputFile.
std::error_code WriteFileSafely(const std::filesystem::path& target, const void* data, std::size_t size);

// The reasons of this library's own refusals, beside those the system gives.
enum class FileError { NotARegularFile = 1, TooManyLinks };
const std::error_category& FileErrorCategory();
inline std::error_code make_error_code(FileError error) {
    return {static_cast<int>(error), FileErrorCategory()};
}

}  // namespace vbf

template <>
struct std::is_error_code_enum<vbf::FileError> : std::true_type {};
