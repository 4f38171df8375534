#pragma once
// Which byte ranges of a new file version must travel, given the blocks the
// local copy already holds.
#include <cstdint>
#include <vector>

#include "core/byte_ranges.h"
#include "manifest/block_index.h"

namespace game::delta {

// The missing blocks of `wanted` (localOffsets[i] < 0) as ranges of the new
// file, ascending, adjacent blocks merged into one range.
std::vector<core::ByteRange> planMissingRanges(const BlockIndexFile& wanted, const std::vector<int64_t>& localOffsets);

// The bytes `ranges` cover.
int64_t rangeBytes(const std::vector<core::ByteRange>& ranges);

}  // namespace game::delta
