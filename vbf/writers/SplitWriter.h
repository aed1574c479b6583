#pragma once
// One raw file per block, as the file holds the blocks (not resolved: overlapping blocks each
// get their file whole): "<stem>_<ADDRESS>.bin", ADDRESS as 8 upper-case hex digits. Blocks
// that share a start address are told apart by "_2", "_3"... in file order, after the
// address. The files appear only when the writer is committed, all of them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "vbf/writers/OutputFile.h"

namespace vbf {

// The names of the blocks' files.
class BlockFileNames {
public:
    explicit BlockFileNames(std::filesystem::path stem) : stem_(std::move(stem)) {}
    // The name of the file of a block at `address` that follows `repeat` blocks at that address.
    std::filesystem::path Name(std::uint64_t address, std::size_t repeat) const;
    // The repeat of the next block at `address`, blocks given in file order: how many came
    // before it there. It is counted.
    std::size_t NextRepeat(std::uint64_t address) { return blocksAt_[address]++; }

private:
    const std::filesystem::path stem_;
    std::unordered_map<std::uint64_t, std::size_t> blocksAt_;  // blocks counted so far per address
};

// The blocks' files as they are finished, kept outside memory: SplitWriter.cpp's.
class FinishedFiles;

// Holds nothing per block in memory while the blocks rise in address order. The finished
// files wait for the commit in a list kept in a temporary file (in memory where the system
// gives none, or from where it stops taking it), and once an address is at or below the one
// before it, the blocks are counted per address to name the repeats.
class SplitWriter {
public:
    // `stem`: the output folder and base name, to which each file's suffix is appended.
    explicit SplitWriter(std::filesystem::path stem);
    // The files of a writer not committed go.
    ~SplitWriter();

    // Blocks in file order, each in pieces: Begin with its address, then its data in as many
    // Append calls as it comes. A block's file is finished and closed at the next Begin or at
    // Commit, so that a file with many blocks does not hold as many files open.
    void Begin(std::uint64_t address);
    void Append(const unsigned char* data, std::size_t length);
    // Puts the files in their places, in block order; the first failure, if any. After a
    // failure in writing none is; after a failed rename, or a list that cannot be read again,
    // those before it are. Committing again puts nothing more in place.
    std::error_code Commit();

    // Hands `visit` the name and length of each block's file, in block order, until it returns
    // false; a failure to read them back, if any. The last block's file is finished first:
    // for the whole list, and before the commit, call it when every block is written.
    std::error_code ForEachFile(const std::function<bool(const std::filesystem::path&, std::uint64_t)>& visit);
    // The target at which writing or committing failed. Empty when the list of the finished
    // files could not be read back.
    const std::filesystem::path& FailedTarget() const { return failedTarget_; }

private:
    struct Pending {  // the block being written
        std::uint64_t address = 0;
        std::size_t repeat = 0;
        std::uint64_t size = 0;
        std::filesystem::path target;  // its file's name
    };

    // The blocks before this one at `address`.
    std::size_t RepeatOf(std::uint64_t address);
    void FinishBlock();
    // Keeps the first failure; the files written so far go.
    void Fail(const std::filesystem::path& target, std::error_code error);
    // Removes the finished files not yet put in place.
    void DiscardUnsettled();

    BlockFileNames names_;
    std::unique_ptr<FinishedFiles> finished_;
    std::size_t settled_ = 0;  // the finished files published, or discarded
    Pending pending_;
    std::optional<OutputFile> output_;  // open, taking the pending block's data
    std::optional<std::uint64_t> previous_;  // the last address, while they rise
    bool counting_ = false;                  // the blocks are counted per address
    std::filesystem::path failedTarget_;
    std::error_code error_;
};

}  // namespace vbf
