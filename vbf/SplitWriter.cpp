#include "SplitWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "FileSystem.h"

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

// The finished files in block order, one record each, appended to a temporary file and read
// back from its start; in memory where no temporary file can be made.
class FinishedFiles {
public:
    struct File {
        std::uint64_t address = 0;
        std::size_t repeat = 0;
        std::uint64_t size = 0;
        FinishedOutput output;  // its destination empty when it is the block's file's name
    };

    FinishedFiles() {
        std::error_code unavailable;  // then memory holds the list
        file_.reset(platform::OpenTemporaryFile(unavailable));
    }

    std::size_t Count() const { return count_; }

    std::error_code Add(const File& file) {
        const Fixed fixed{file.address, file.repeat, file.size, file.output.suffix.size(),
                          file.output.destination.native().size(), file.output.durable};
        Put(&fixed, sizeof fixed);
        Put(file.output.suffix.data(), file.output.suffix.size() * sizeof(Char));
        Put(file.output.destination.native().data(), file.output.destination.native().size() * sizeof(Char));
        ++count_;
        return error_;
    }

    // Hands `visit` each file in turn until it returns false.
    template <class Visit>
    std::error_code ForEach(Visit visit) {
        if (error_ || !Rewind()) {
            return error_;
        }
        File file;
        bool going = true;
        for (std::size_t i = 0; going && i < count_; ++i) {
            Fixed fixed;
            fs::path::string_type destination;
            if (!Get(&fixed, sizeof fixed) || !GetText(file.output.suffix, static_cast<std::size_t>(fixed.suffixLength)) ||
                !GetText(destination, static_cast<std::size_t>(fixed.destinationLength))) {
                break;
            }
            file.address = fixed.address;
            file.repeat = static_cast<std::size_t>(fixed.repeat);
            file.size = fixed.size;
            file.output.destination = std::move(destination);
            file.output.durable = fixed.durable != 0;
            going = visit(file);
        }
        FastForward();
        return error_;
    }

private:
    using Char = fs::path::value_type;
    struct Fixed {
        std::uint64_t address;  // all of one width: no padding goes to the file
        std::uint64_t repeat;
        std::uint64_t size;
        std::uint64_t suffixLength;
        std::uint64_t destinationLength;
        std::uint64_t durable;
    };

    void Put(const void* data, std::size_t size) {
        if (error_ || size == 0) {
            return;
        }
        if (!file_) {
            memory_.append(static_cast<const char*>(data), size);
        } else if (std::fwrite(data, 1, size, file_.get()) != size) {
            error_ = platform::LastError();
        }
    }

    bool Get(void* data, std::size_t size) {
        if (size == 0) {
            return true;
        }
        if (!file_) {
            std::memcpy(data, memory_.data() + readAt_, size);
            readAt_ += size;
        } else if (std::fread(data, 1, size, file_.get()) != size) {
            error_ = std::feof(file_.get()) ? std::make_error_code(std::errc::io_error) : platform::LastError();
            return false;
        }
        return true;
    }

    bool GetText(fs::path::string_type& text, std::size_t length) {
        text.resize(length);
        return Get(text.data(), length * sizeof(Char));
    }

    bool Rewind() {
        readAt_ = 0;
        if (file_ && (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0)) {
            error_ = platform::LastError();
        }
        return !error_;
    }

    // Back to the end, where the next file is added.
    void FastForward() {
        if (file_ && !error_ && std::fseek(file_.get(), 0, SEEK_END) != 0) {
            error_ = platform::LastError();
        }
    }

    platform::OpenedFile file_;
    std::string memory_;
    std::size_t readAt_ = 0;
    std::size_t count_ = 0;
    std::error_code error_;  // the first failure to keep the list or to read it back
};

SplitWriter::SplitWriter(fs::path stem) : names_(std::move(stem)), finished_(std::make_unique<FinishedFiles>()) {}

SplitWriter::~SplitWriter() {
    output_.reset();
    DiscardFrom(settled_);
}

void SplitWriter::Begin(std::uint64_t address) {
    FinishBlock();
    if (error_) {
        return;
    }
    pending_ = {address, RepeatOf(address), 0};
    if (error_) {
        return;
    }
    const fs::path target = names_.Name(address, pending_.repeat);
    if (const std::error_code error = output_.emplace().Open(target)) {
        Fail(target, error);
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
        const std::error_code error = finished_->ForEach([&](const FinishedFiles::File& file) {
            names_.Count(file.address);
            return true;
        });
        if (error) {
            Fail({}, error);
            return 0;
        }
    }
    return names_.Count(address);
}

void SplitWriter::Append(const unsigned char* data, std::size_t length) {
    if (!output_) {
        return;
    }
    pending_.size += length;
    if (const std::error_code error = output_->Write(data, length)) {
        Fail(names_.Name(pending_.address, pending_.repeat), error);
    }
}

void SplitWriter::Write(const DataBlock& block) {
    Begin(block.address);
    Append(block.data, static_cast<std::size_t>(block.length));
}

void SplitWriter::FinishBlock() {
    if (!output_) {
        return;
    }
    const fs::path target = names_.Name(pending_.address, pending_.repeat);
    if (const std::error_code error = output_->Finish()) {
        Fail(target, error);
        return;
    }
    FinishedFiles::File file{pending_.address, pending_.repeat, pending_.size, output_->Release()};
    output_.reset();
    const bool named = file.output.destination == target;
    if (named) {
        file.output.destination.clear();  // named again from the address when read back
    }
    if (const std::error_code error = finished_->Add(file)) {
        if (named) {
            file.output.destination = target;
        }
        Discard(file.output);
        Fail({}, error);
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
    const std::error_code unread = finished_->ForEach([&](FinishedFiles::File& file) {
        const fs::path target = names_.Name(file.address, file.repeat);
        if (file.output.destination.empty()) {
            file.output.destination = target;
        }
        ++settled_;
        failure = Publish(file.output);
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
        [&](const FinishedFiles::File& file) { return visit(names_.Name(file.address, file.repeat), file.size); });
}

void SplitWriter::Fail(const fs::path& target, std::error_code error) {
    if (!error_) {
        failedTarget_ = target;
        error_ = error;
    }
    output_.reset();
    DiscardFrom(settled_);
}

void SplitWriter::DiscardFrom(std::size_t first) {
    if (first >= finished_->Count()) {
        return;
    }
    std::size_t index = 0;
    finished_->ForEach([&](FinishedFiles::File& file) {
        if (index++ >= first) {
            if (file.output.destination.empty()) {
                file.output.destination = names_.Name(file.address, file.repeat);
            }
            Discard(file.output);
        }
        return true;
    });
    settled_ = finished_->Count();
}

}  // namespace vbf
