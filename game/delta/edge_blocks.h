#pragma once
// Finer matching at the edges of a changed stretch. A stretch of changed
// bytes seldom starts or ends on a block boundary, so the missing block at
// each end of a run of missing blocks mostly holds bytes the local copy has:
// those that continue the neighbouring block the local copy holds (before it,
// from its start on; after it, up to its end). For such an edge block, small
// probes of the new file find where the new bytes stop following those local
// bytes (a binary search, all edge blocks at once, a few rounds), then only
// the bytes between are fetched. The block's own sums confirm the result; a
// block that does not match them is fetched whole. The index stays as it is,
// and the file's SHA-256 decides as always, so a wrong guess only costs bytes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/byte_ranges.h"
#include "core/cancel.h"
#include "core/error.h"
#include "core/http_client.h"
#include "manifest/block_index.h"

namespace game::delta {

// Probe length: a probe that equals the local bytes at its place is taken as
// a sign that the block still follows them there.
inline constexpr int64_t kEdgeProbe = 64;

struct EdgeBlock {
    size_t block = 0;
    bool leftKnown = false;   // the block's start may continue the block before it
    bool rightKnown = false;  // its end may run into the block after it
    std::string content{};    // the whole block once resolved
};

// The edge blocks of `wanted` given the local offsets of its blocks (as
// findLocalBlocks answers them): missing blocks next to a block the local
// copy holds, at most two per run of missing blocks (one, with both sides,
// for a run of one block), in file order.
std::vector<EdgeBlock> findEdgeBlocks(const std::vector<int64_t>& localOffsets);

// Fills every edge block's content from `url` and the local copy. `onBytes`
// is told the body bytes of each answer.
core::Status resolveEdgeBlocks(core::HttpClient& http, const std::string& url, const BlockIndexFile& wanted,
                               const std::vector<int64_t>& localOffsets, const std::filesystem::path& local,
                               std::vector<EdgeBlock>& edges, const core::CancelToken& token,
                               const core::RangeFetchOptions& options, const std::function<void(size_t)>& onBytes);

}  // namespace game::delta
