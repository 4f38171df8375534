#pragma once
// How an update run brings one file into the staging folder: from the blocks
// of the local copy plus the ranges that changed, when the host's block
// index describes the wanted version and a local copy of 1 MiB or more
// exists; otherwise, and
// whenever that way fails for any reason but cancellation, by downloading the
// whole file once.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/cancel.h"
#include "core/error.h"
#include "game/game_env.h"
#include "manifest/block_index.h"

namespace game::delta {

class UpdateFileFetcher {
public:
    // One per update run; the host's index is asked for at most once, on the
    // first file that has a local copy. fetch() may run on several threads.
    // With `fineEdges`, the missing blocks at the edges of a changed stretch
    // travel only in their changed part (edge_blocks.h).
    UpdateFileFetcher(const GameEnv& env, std::string host, core::CancelToken operation, bool fineEdges = false);

    // Fills `staged` (through "<staged>.part") with the file `relPath` whose
    // SHA-256 is `hash`, found at `url`; `local` is the copy in the game
    // folder. When `stagedHash` is given it receives the staged file's
    // SHA-256 in hex: a file put together from blocks is only kept when it
    // matched `hash`, a whole file is hashed while it is written. Errors are
    // those of the whole-file download
    // step; a cancelled run fails with "context canceled" and leaves no
    // partial file.
    core::Status fetch(const std::string& relPath, const std::string& hash, const std::filesystem::path& local,
                       const std::string& url, const std::filesystem::path& staged, std::string* stagedHash);

private:
    const BlockIndexFile* indexEntry(const std::string& relPath, const std::string& hash);
    core::Status fetchChangedRanges(const BlockIndexFile& entry, const std::filesystem::path& local,
                                    const std::string& url, const std::filesystem::path& staged);

    const GameEnv& env_;
    std::string host_;
    core::CancelToken operation_;
    bool fineEdges_ = false;
    std::mutex indexMu_;  // guards the two below
    bool indexAsked_ = false;
    std::optional<BlockIndex> index_;
};

}  // namespace game::delta
