#include "Overlaps.h"

#include <algorithm>
#include <cstdint>

#include "LoadedInput.h"

namespace {

constexpr std::size_t kMostShown = 20;

struct Span {
    std::uint64_t start;
    std::uint64_t end;
    std::size_t block;
};

std::string Describe(const Span& span) {
    return "block " + std::to_string(span.block + 1) + " (" + Hex(span.start, 8) + "-" + Hex(span.end - 1, 8) + ")";
}

}  // namespace

std::vector<std::string> DescribeOverlaps(const std::vector<vbf::DecodedBlock>& blocks, bool realAddresses) {
    std::vector<Span> spans;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const vbf::DataBlock& data = blocks[i].data;
        const std::uint64_t start = realAddresses ? data.address : data.address & vbf::kImageAddressMask;
        if (data.length > 0) spans.push_back({start, start + data.length, i});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });

    // A sweep in address order: a span that starts before the furthest end so far overlaps
    // that span. Each overlapping block is named once, beside one partner, so that a file of
    // many stacked blocks costs no more than one of a few.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (later, earlier) in file order
    const Span* furthest = nullptr;
    for (const Span& span : spans) {
        if (furthest && span.start < furthest->end) {
            pairs.emplace_back(std::max(span.block, furthest->block), std::min(span.block, furthest->block));
        }
        if (!furthest || span.end > furthest->end) furthest = &span;
    }
    std::sort(pairs.begin(), pairs.end());

    std::vector<const Span*> byBlock(blocks.size(), nullptr);
    for (const Span& span : spans) byBlock[span.block] = &span;
    std::vector<std::string> described;
    for (std::size_t i = 0; i < std::min(pairs.size(), kMostShown); ++i) {
        described.push_back(Describe(*byBlock[pairs[i].first]) + " overlaps " + Describe(*byBlock[pairs[i].second]));
    }
    if (pairs.size() > kMostShown) {
        described.push_back("and " + std::to_string(pairs.size() - kMostShown) + " more overlapping pairs");
    }
    return described;
}
