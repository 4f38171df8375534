#pragma once
// Which byte ranges of a new file version must travel, given the blocks the
// local copy already holds.
#include <cstdint>
#include <vector>

#include "manifest/block_index.h"

namespace game::delta {

struct ByteRange {
    int64_t offset = 0;
    int64_t length = 0;
    bool operator==(const ByteRange&) const = default;
};

// The missing blocks of `wanted` (localOffsets[i] < 0) as ranges of the new
// file, ascending, adjacent blocks merged into one range.
std::vector<ByteRange> planMissingRanges(const BlockIndexFile& wanted, const std::vector<int64_t>& localOffsets);

// The bytes `ranges` cover.
int64_t rangeBytes(const std::vector<ByteRange>& ranges);

}  // namespace game::delta
