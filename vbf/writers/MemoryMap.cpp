#include "vbf/writers/MemoryMap.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <queue>
#include <set>
#include <utility>

namespace vbf {

namespace {

std::uint64_t EndOf(const DataBlock& block) { return block.address + block.length; }

// Blocks that follow one another in address order, each starting at or after the end of
// the one before, as nearly every file has them: nothing to resolve.
bool InOrderApart(const std::vector<DataBlock>& blocks) {
    std::uint64_t end = 0;
    for (const DataBlock& block : blocks) {
        if (block.length == 0) continue;
        if (block.address < end) return false;
        end = EndOf(block);
    }
    return true;
}

// A sweep over the addresses, from one block start or end to the next. Between two such
// places the same blocks cover every byte: the one written last wins, and it replaced,
// among those, the one written just before it. So a block replaced an earlier block's data
// exactly where the two stand next to each other in file order in the set of blocks that
// cover an address; a pair comes to stand so only when a block joins or leaves the set.
class Sweep {
public:
    // Each segment of the memory, from `start` on, as a part of the block `winner`; none
    // where there is no `segment` to take it. Segments that follow one another in the same
    // block come as one.
    using Segment = std::function<void(std::uint64_t start, std::uint64_t length, std::size_t winner)>;

    Sweep(const std::vector<DataBlock>& blocks, Segment segment) : blocks_(blocks), segment_(std::move(segment)) {}

    // The overlaps, each pair once, sorted.
    std::vector<Overlap> Run() {
        std::vector<std::size_t> byStart;
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            if (blocks_[i].length > 0) byStart.push_back(i);
        }
        std::sort(byStart.begin(), byStart.end(),
                  [&](std::size_t a, std::size_t b) { return blocks_[a].address < blocks_[b].address; });

        auto next = byStart.begin();
        while (next != byStart.end() || !ends_.empty()) {
            const std::uint64_t at = std::min(next != byStart.end() ? blocks_[*next].address : kNowhere, NextEnd());
            touched_.clear();
            while (!ends_.empty() && ends_.top().first == at) {
                Leave(ends_.top().second);
                ends_.pop();
            }
            for (; next != byStart.end() && blocks_[*next].address == at; ++next) {
                Join(*next);
            }
            RecordNeighbours();
            if (segment_ && !covering_.empty()) {
                Emit(at, std::min(next != byStart.end() ? blocks_[*next].address : kNowhere, NextEnd()));
            }
        }
        if (pendingLength_ > 0) {
            segment_(pendingStart_, pendingLength_, pendingWinner_);
        }
        std::sort(overlaps_.begin(), overlaps_.end(), [](const Overlap& a, const Overlap& b) {
            return std::make_pair(a.block, a.earlier) < std::make_pair(b.block, b.earlier);
        });
        overlaps_.erase(std::unique(overlaps_.begin(), overlaps_.end(),
                                    [](const Overlap& a, const Overlap& b) {
                                        return a.block == b.block && a.earlier == b.earlier;
                                    }),
                        overlaps_.end());
        return std::move(overlaps_);
    }

private:
    static constexpr std::uint64_t kNowhere = std::numeric_limits<std::uint64_t>::max();

    std::uint64_t NextEnd() const { return ends_.empty() ? kNowhere : ends_.top().first; }

    void Join(std::size_t block) {
        const auto joined = covering_.insert(block).first;
        if (joined != covering_.begin()) touched_.emplace_back(*std::prev(joined), block);
        if (std::next(joined) != covering_.end()) touched_.emplace_back(block, *std::next(joined));
        ends_.emplace(EndOf(blocks_[block]), block);
    }

    void Leave(std::size_t block) {
        const auto leaving = covering_.find(block);
        if (leaving != covering_.begin() && std::next(leaving) != covering_.end()) {
            touched_.emplace_back(*std::prev(leaving), *std::next(leaving));
        }
        covering_.erase(leaving);
    }

    // Pairs that joins and leaves at one address made neighbours, and that are still
    // neighbours once all of them are done.
    void RecordNeighbours() {
        for (const auto& [earlier, later] : touched_) {
            const auto found = covering_.find(earlier);
            if (found != covering_.end() && std::next(found) != covering_.end() && *std::next(found) == later) {
                overlaps_.push_back({later + 1, earlier + 1});
            }
        }
    }

    // The data of [start, end), where the last block written among those covering it wins.
    void Emit(std::uint64_t start, std::uint64_t end) {
        const std::size_t winner = *covering_.rbegin();
        if (pendingLength_ > 0 && winner == pendingWinner_ && pendingStart_ + pendingLength_ == start) {
            pendingLength_ += end - start;
            return;
        }
        if (pendingLength_ > 0) {
            segment_(pendingStart_, pendingLength_, pendingWinner_);
        }
        pendingStart_ = start;
        pendingLength_ = end - start;
        pendingWinner_ = winner;
    }

    const std::vector<DataBlock>& blocks_;
    const Segment segment_;
    std::vector<Overlap> overlaps_;
    // The blocks that cover the current address, in file order, and where each one ends.
    std::set<std::size_t> covering_;
    std::priority_queue<std::pair<std::uint64_t, std::size_t>, std::vector<std::pair<std::uint64_t, std::size_t>>,
                        std::greater<>>
        ends_;
    std::vector<std::pair<std::size_t, std::size_t>> touched_;  // (earlier, later)
    // The segment that the next may continue.
    std::uint64_t pendingStart_ = 0;
    std::uint64_t pendingLength_ = 0;
    std::size_t pendingWinner_ = 0;
};

}  // namespace

std::vector<Overlap> FindOverlaps(const std::vector<DataBlock>& blocks) {
    if (InOrderApart(blocks)) {
        return {};
    }
    return Sweep(blocks, nullptr).Run();
}

std::vector<DataBlock> BlocksAtImageOffsets(std::vector<DataBlock> blocks) {
    for (DataBlock& block : blocks) block.address = ImageOffset(block.address);
    return blocks;
}

std::vector<BlockPart> PartsOfBlocks(const std::vector<DataBlock>& blocks) {
    std::vector<BlockPart> parts;
    if (InOrderApart(blocks)) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i].length > 0) parts.push_back({blocks[i].address, blocks[i].length, i, 0});
        }
        return parts;
    }
    Sweep(blocks, [&](std::uint64_t start, std::uint64_t length, std::size_t winner) {
        parts.push_back({start, length, winner, start - blocks[winner].address});
    }).Run();
    return parts;
}

}  // namespace vbf
