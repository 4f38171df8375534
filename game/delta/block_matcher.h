#pragma once
// Finds which blocks of a new file version a local file already holds, at any
// offset, the way rsync does: a weak sum rolled one byte at a time proposes
// candidates, the strong sum confirms them.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/cancel.h"
#include "core/error.h"
#include "manifest/block_index.h"

namespace game::delta {

// Large local files are scanned in stretches of this many bytes, one per
// core at a time.
inline constexpr int64_t kScanStretch = int64_t(64) << 20;

// For every block of `wanted`, the offset in the local file where the same
// bytes start, or -1 when the local file lacks it. Fails when the local file
// cannot be read, or with the token's error when it is cancelled.
// `stretch` (at least one block) is only ever changed by tests.
core::Result<std::vector<int64_t>> findLocalBlocks(const std::filesystem::path& local, const BlockIndexFile& wanted,
                                                   const core::CancelToken& token, int64_t stretch = kScanStretch);

}  // namespace game::delta
