#include "SplitWriter.h"

#include <cstdio>
#include <string>
#include <utility>

namespace vbf {

std::filesystem::path BlockFileNames::Next(std::uint64_t address) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "_%08llX", static_cast<unsigned long long>(address));
    const std::size_t earlier = blocksAt_[address]++;
    std::filesystem::path name = stem_;
    name += digits;
    if (earlier > 0) {
        name += "_" + std::to_string(earlier + 1);
    }
    name += ".bin";
    return name;
}

SplitWriter::SplitWriter(std::filesystem::path stem) : names_(std::move(stem)) {}

void SplitWriter::Begin(std::uint64_t address) {
    FinishBlock();
    targets_.push_back(names_.Next(address));
    sizes_.push_back(0);
    if (error_) {
        return;
    }
    if (const std::error_code error = outputs_.emplace_back().Open(targets_.back())) {
        Fail(targets_.back(), error);
    } else {
        writing_ = true;
    }
}

void SplitWriter::Append(const unsigned char* data, std::size_t length) {
    sizes_.back() += length;
    if (!writing_) {
        return;
    }
    if (const std::error_code error = outputs_.back().Write(data, length)) {
        Fail(targets_.back(), error);
    }
}

void SplitWriter::Write(const DataBlock& block) {
    Begin(block.address);
    Append(block.data, static_cast<std::size_t>(block.length));
}

void SplitWriter::FinishBlock() {
    if (!writing_) {
        return;
    }
    writing_ = false;
    if (const std::error_code error = outputs_.back().Finish()) {
        Fail(targets_.back(), error);
    }
}

// Nothing of a run that failed before the commit is put in place. The renames themselves go
// one by one, and should one fail, the files already renamed stay: each is complete and
// correct on its own, so no file is ever half-written; those after it are removed.
std::error_code SplitWriter::Commit() {
    FinishBlock();
    if (!error_) {
        for (std::size_t i = 0; i < outputs_.size(); ++i) {
            if (const std::error_code error = outputs_[i].Publish()) {
                Fail(targets_[i], error);
                break;
            }
        }
    }
    outputs_.clear();
    return error_;
}

void SplitWriter::Fail(const std::filesystem::path& target, std::error_code error) {
    failedTarget_ = target;
    error_ = error;
    writing_ = false;
    outputs_.clear();
}

}  // namespace vbf
