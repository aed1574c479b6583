#include "vbf/writers/SplitWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "vbf/platform/FileSystem.h"

namespace fs = std::filesystem;

namespace vbf {

fs::path BlockFileNames::Name(std::uint64_t address, std::size_t repeat) const {
    char digits[24];
    std::snprintf(digits, sizeof digits, "_%08llX", static_cast<unsigned long long>(address));
    fs::path name = stem_;
    name += digits;
    if (repeat > 0) {
        name += "_" + std::to_string(repeat + 1);
    }
    name += ".bin";
    return name;
}

// The finished files in block order, one record each. The records gather in memory and go to
// a temporary file a chunk at a time; where no temporary file can be made, or it stops taking
// them, memory holds the rest of the list, so that no finished file is ever lost track of. The
// file is unbuffered: what it holds is exactly what was written to it.
class FinishedFiles {
public:
    struct File {
        std::uint64_t address = 0;
        std::size_t repeat = 0;
        std::uint64_t size = 0;
        FinishedOutput output;  // its destination empty when it is the block's file's name

        // The output, its destination filled in from the block's file's `name`.
        FinishedOutput& Named(const fs::path& name) {
            if (output.destination.empty()) {
                output.destination = name;
            }
            return output;
        }
    };

    FinishedFiles() {
        std::error_code unavailable;  // then memory holds the list
        file_.reset(platform::OpenTemporaryFile(unavailable));
        if (file_) {
            std::setvbuf(file_.get(), nullptr, _IONBF, 0);
        }
        storing_ = file_ != nullptr;
    }

    std::size_t Count() const { return static_cast<std::size_t>(inFile_.records) + held_.records; }

    // A record is in the list whole, or not at all.
    void Add(const File& file) {
        const Fixed fixed{file.address, file.repeat, file.size, file.output.temporaryName.size(),
                          file.output.destination.native().size(), file.output.durable};
        const std::size_t before = held_.bytes.size();
        try {
            Hold(&fixed, sizeof fixed);
            Hold(file.output.temporaryName.data(), file.output.temporaryName.size() * sizeof(Char));
            Hold(file.output.destination.native().data(), file.output.destination.native().size() * sizeof(Char));
        } catch (...) {
            held_.bytes.resize(before);
            throw;
        }
        ++held_.records;
        if (storing_ && held_.bytes.size() >= kChunk) {
            Store();
        }
    }

    // What to do when a part of the list cannot be read back: stop there, or go on with the
    // part that can (to remove what can still be found).
    enum class Unreadable { Stop, Skip };

    // Hands `visit` each file in turn, with its index, until it returns false; the first
    // failure to read the list back, if any.
    template <class Visit>
    std::error_code ForEach(Visit visit, Unreadable unreadable = Unreadable::Stop) {
        StartReading();
        File file;
        std::error_code failure;
        for (std::size_t index = 0; index < Count();) {
            // Only the file's part can fail to read: memory's part follows it.
            if (const std::error_code error = Read(file)) {
                if (unreadable == Unreadable::Stop) {
                    return error;
                }
                failure = error;
                index = static_cast<std::size_t>(inFile_.records);
                readAt_ = inFile_.bytes;
                continue;
            }
            if (!visit(index++, file)) {
                break;
            }
        }
        return failure;
    }

private:
    using Char = fs::path::value_type;
    struct Fixed {
        std::uint64_t address;  // all of one width: no padding goes to the file
        std::uint64_t repeat;
        std::uint64_t size;
        std::uint64_t temporaryNameLength;
        std::uint64_t destinationLength;
        std::uint64_t durable;
    };
    static constexpr std::size_t kChunk = std::size_t{64} << 10;

    void Hold(const void* data, std::size_t size) { held_.bytes.append(static_cast<const char*>(data), size); }

    // The records held go to the file. Should it not take them, the list comes back into
    // memory whole: what the file surely holds, then what it did not take. Should that fail
    // too, the list stays where it is: the file's part there, the rest in memory.
    void Store() {
        if (!platform::WriteAt(file_.get(), inFile_.bytes, held_.bytes.data(), held_.bytes.size())) {
            inFile_.bytes += held_.bytes.size();
            inFile_.records += held_.records;
            held_ = {};
            return;
        }
        storing_ = false;
        if (inFile_.bytes == 0) {
            file_.reset();
            return;
        }
        if (inFile_.bytes > held_.bytes.max_size() - held_.bytes.size()) {
            return;
        }
        try {
            std::string list(static_cast<std::size_t>(inFile_.bytes), '\0');
            if (platform::SeekTo(file_.get(), 0) ||
                (!list.empty() && std::fread(list.data(), 1, list.size(), file_.get()) != list.size())) {
                return;
            }
            held_.bytes.insert(0, list);
        } catch (const std::bad_alloc&) {
            return;
        }
        held_.records += inFile_.records;
        inFile_ = {};
        file_.reset();
    }

    void StartReading() {
        readAt_ = 0;
        fileRead_ = 0;
        chunk_.clear();
        chunkAt_ = 0;
    }

    std::error_code Read(File& file) {
        Fixed fixed;
        fs::path::string_type destination;
        std::error_code error = Get(&fixed, sizeof fixed);
        if (!error) error = GetText(file.output.temporaryName, static_cast<std::size_t>(fixed.temporaryNameLength));
        if (!error) error = GetText(destination, static_cast<std::size_t>(fixed.destinationLength));
        if (!error) {
            file.address = fixed.address;
            file.repeat = static_cast<std::size_t>(fixed.repeat);
            file.size = fixed.size;
            file.output.destination = std::move(destination);
            file.output.durable = fixed.durable != 0;
        }
        return error;
    }

    // The next `size` bytes of the list: from the file while it holds them, then from memory.
    std::error_code Get(void* data, std::size_t size) {
        auto* out = static_cast<char*>(data);
        while (size > 0 && readAt_ < inFile_.bytes) {
            if (chunkAt_ == chunk_.size()) {
                if (fileRead_ == 0) {
                    if (const std::error_code error = platform::SeekTo(file_.get(), 0)) {
                        return error;
                    }
                }
                chunk_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, inFile_.bytes - fileRead_)));
                if (std::fread(chunk_.data(), 1, chunk_.size(), file_.get()) != chunk_.size()) {
                    return std::feof(file_.get()) ? std::make_error_code(std::errc::io_error) : platform::LastError();
                }
                fileRead_ += chunk_.size();
                chunkAt_ = 0;
            }
            const std::size_t piece = std::min(size, chunk_.size() - chunkAt_);
            std::memcpy(out, chunk_.data() + chunkAt_, piece);
            chunkAt_ += piece;
            readAt_ += piece;
            out += piece;
            size -= piece;
        }
        if (size > 0) {
            std::memcpy(out, held_.bytes.data() + (readAt_ - inFile_.bytes), size);
            readAt_ += size;
        }
        return {};
    }

    std::error_code GetText(fs::path::string_type& text, std::size_t length) {
        text.resize(length);
        return Get(text.data(), length * sizeof(Char));
    }

    platform::OpenedFile file_;
    bool storing_;  // the file takes the list's chunks
    struct {
        std::uint64_t bytes = 0;  // that the file surely holds
        std::uint64_t records = 0;
    } inFile_;
    struct {
        std::string bytes;  // the rest of the list
        std::size_t records = 0;
    } held_;
    // Reading the list back: where in it, and the part of the file at hand.
    std::uint64_t readAt_ = 0;
    std::uint64_t fileRead_ = 0;
    std::string chunk_;
    std::size_t chunkAt_ = 0;
};

SplitWriter::SplitWriter(fs::path stem) : names_(std::move(stem)), finished_(std::make_unique<FinishedFiles>()) {}

SplitWriter::~SplitWriter() {
    try {
        output_.reset();
        DiscardUnsettled();
    } catch (...) {  // out of memory while reading the list: nothing more can be done
    }
}

void SplitWriter::Begin(std::uint64_t address) {
    FinishBlock();
    if (error_) {
        return;
    }
    const std::size_t repeat = RepeatOf(address);
    if (error_) {
        return;
    }
    pending_ = {address, repeat, 0, names_.Name(address, repeat)};
    if (const std::error_code error = output_.emplace().Open(pending_.target)) {
        Fail(pending_.target, error);
    }
}

std::size_t SplitWriter::RepeatOf(std::uint64_t address) {
    if (!counting_) {
        if (!previous_ || address > *previous_) {
            previous_ = address;
            return 0;
        }
        // Only now can an address repeat: the blocks before are counted from the list.
        counting_ = true;
        const std::error_code error = finished_->ForEach([&](std::size_t, const FinishedFiles::File& file) {
            names_.NextRepeat(file.address);
            return true;
        });
        if (error) {
            Fail({}, error);
            return 0;
        }
    }
    return names_.NextRepeat(address);
}

void SplitWriter::Append(const unsigned char* data, std::size_t length) {
    if (!output_) {
        return;
    }
    pending_.size += length;
    if (const std::error_code error = output_->Write(data, length)) {
        Fail(pending_.target, error);
    }
}

void SplitWriter::FinishBlock() {
    if (!output_) {
        return;
    }
    const fs::path& target = pending_.target;
    if (const std::error_code error = output_->Finish()) {
        Fail(target, error);
        return;
    }
    FinishedFiles::File file{pending_.address, pending_.repeat, pending_.size, output_->Release()};
    output_.reset();
    if (file.output.destination.native() == target.native()) {
        file.output.destination.clear();  // named again from the address when read back
    }
    try {
        finished_->Add(file);
    } catch (...) {  // out of memory: the file is in no list, and goes at once
        Discard(file.Named(target));
        throw;
    }
}

// Nothing of a run that failed before the commit is put in place. The renames themselves go
// one by one, and should one fail, the files already renamed stay: each is complete and
// correct on its own, so no file is ever half-written; those after it are removed.
std::error_code SplitWriter::Commit() {
    FinishBlock();
    if (error_) {
        return error_;
    }
    fs::path failedTarget;
    std::error_code failure;
    const std::error_code unread = finished_->ForEach([&](std::size_t index, FinishedFiles::File& file) {
        if (index < settled_) {
            return true;  // in place already
        }
        const fs::path target = names_.Name(file.address, file.repeat);
        ++settled_;
        failure = Publish(file.Named(target));
        if (failure) {
            failedTarget = target;
        }
        return !failure;
    });
    if (failure || unread) {
        Fail(failedTarget, failure ? failure : unread);
    }
    return error_;
}

std::error_code SplitWriter::ForEachFile(const std::function<bool(const fs::path&, std::uint64_t)>& visit) {
    FinishBlock();
    return finished_->ForEach(
        [&](std::size_t, const FinishedFiles::File& file) { return visit(names_.Name(file.address, file.repeat), file.size); });
}

void SplitWriter::Fail(const fs::path& target, std::error_code error) {
    if (!error_) {
        failedTarget_ = target;
        error_ = error;
    }
    output_.reset();
    DiscardUnsettled();
}

// As far as the list can be read: a file it cannot name cannot be found.
void SplitWriter::DiscardUnsettled() {
    if (settled_ >= finished_->Count()) {
        return;
    }
    const std::error_code unread = finished_->ForEach(
        [&](std::size_t index, FinishedFiles::File& file) {
            if (index >= settled_) {
                Discard(file.Named(names_.Name(file.address, file.repeat)));
            }
            return true;
        },
        FinishedFiles::Unreadable::Skip);
    if (!unread) {  // else the next try may read what this one could not
        settled_ = finished_->Count();
    }
}

}  // namespace vbf
