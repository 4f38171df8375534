/*
 * Turns the per-block lookup into a short list of ranges to fetch, and adds up their sizes.
 */
#include "game/delta/range_plan.h"

#include <algorithm>

namespace game::delta {

std::vector<core::ByteRange> planMissingRanges(const BlockIndexFile& wanted, const std::vector<int64_t>& localOffsets) {
    std::vector<core::ByteRange> ranges;
    const int64_t bs = wanted.blockSize;
    for (size_t i = 0; i < wanted.blocks.size(); ++i) {
        if (i < localOffsets.size() && localOffsets[i] >= 0) continue;
        const int64_t offset = int64_t(i) * bs;
        const int64_t length = std::min(bs, wanted.size - offset);
        // With 4-byte blocks, size 10 and offsets {0, -1, -1}, block 1 gives {4, 4}; block 2
        // starts at 8 with 2 bytes, making it {4, 6}.
        if (!ranges.empty() && ranges.back().offset + ranges.back().length == offset)
            ranges.back().length += length;
        else
            ranges.push_back({offset, length});
    }
    return ranges;
}

int64_t rangeBytes(const std::vector<core::ByteRange>& ranges) {
    int64_t n = 0;
    for (const auto& r : ranges) n += r.length;
    return n;
}

}  // namespace game::delta
