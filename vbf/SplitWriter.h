#pragma once
// One raw file per block, as the file holds the blocks (not resolved: overlapping blocks each
// get their file whole): "<stem>_<ADDRESS>.bin", ADDRESS as 8 upper-case hex digits. Blocks
// that share a start address are told apart by "_2", "_3"... in file order, after the
// address. The files appear only when the writer is committed, all of them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BlockWriter.h"
#include "OutputFile.h"

namespace vbf {

// The names of the blocks' files, handed out in file order.
class BlockFileNames {
public:
    explicit BlockFileNames(std::filesystem::path stem) : stem_(std::move(stem)) {}
    std::filesystem::path Next(std::uint64_t address);

private:
    const std::filesystem::path stem_;
    std::unordered_map<std::uint64_t, std::size_t> blocksAt_;  // blocks named so far per address
};

class SplitWriter : public BlockWriter {
public:
    // `stem`: the output folder and base name, to which each file's suffix is appended.
    explicit SplitWriter(std::filesystem::path stem);

    // Blocks in file order, each in pieces: Begin with its address, then its data in as many
    // Append calls as it comes. A block's file is finished and closed at the next Begin or at
    // Commit, so that a file with many blocks does not hold as many files open.
    void Begin(std::uint64_t address);
    void Append(const unsigned char* data, std::size_t length);
    // Begin and Append of a whole block.
    void Write(const DataBlock& block) override;
    // Puts the files in their places, in block order; the first failure, if any. After a
    // failure in writing none is; after a failed rename, those before it are.
    std::error_code Commit() override;

    // The names of the blocks' files, and their lengths, in block order.
    const std::vector<std::filesystem::path>& Targets() const { return targets_; }
    const std::vector<std::uint64_t>& Sizes() const { return sizes_; }
    // The target at which writing or committing failed, or an empty path.
    const std::filesystem::path& FailedTarget() const { return failedTarget_; }

private:
    void FinishBlock();
    // Keeps the first failure; the files written so far go.
    void Fail(const std::filesystem::path& target, std::error_code error);

    BlockFileNames names_;
    std::deque<OutputFile> outputs_;  // finished, each in place of its target on Commit
    std::vector<std::filesystem::path> targets_;
    std::vector<std::uint64_t> sizes_;
    bool writing_ = false;  // the last output is open, taking a block's data
    std::filesystem::path failedTarget_;
    std::error_code error_;
};

}  // namespace vbf
