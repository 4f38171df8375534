#pragma once
// One read of a file feeding both of its hashes: the whole-file SHA-256 that
// list.pak lists and, for a file large enough to be in the block index, the
// sums of its blocks. With a core to spare, a helper thread reads ahead and
// sums the blocks while the calling thread hashes the file; otherwise the
// calling thread does both, and on a CPU with SHA extensions every byte then
// goes through both hashes and the weak sums in one pass
// (manifest/sha256_twin.h), about 1.5 SHA-256 passes instead of two.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/error.h"
#include "manifest/block_index.h"

namespace game {

struct FileDigest {
    std::string sha256;  // 64 upper-case hex digits
    // The file's block index entry (relPath and sha256 left empty) when one
    // was asked for. Absent when the file grew while it was read: its sums
    // would describe only part of what was hashed.
    std::optional<BlockIndexFile> blocks;
    // Set when the file came up shorter than the size it was asked to sum
    // ("file thay đổi khi đang đọc: <path>"); sha256 is still the hash of
    // what was read.
    std::optional<core::Error> blockError;
};

enum class DigestMethod {
    Fastest,   // the SHA extensions when the CPU has them
    Portable,  // the platform's SHA-256 only
};

enum class DigestThreads {
    Helper,  // a helper thread shares the reading and the block sums
    One,     // everything on the calling thread
};

// Whether a core is free for the helper now; asked again every few MiB
// while a file is read. Empty: always. A caller that hashes several files
// at once answers false while all cores are busy with its files: the
// one-pass way then costs the least CPU in all.
using CoreIsFree = std::function<bool()>;

// Hashes `path` to its end; fails with "open <path>: ..." or "read <path>:
// ..." as sha256File does. With `blockedSize` (the size found before
// reading) the blocks of that many first bytes are summed as well. Every
// method and way of threading gives the same answer.
core::Result<FileDigest> digestFile(const std::filesystem::path& path, std::optional<int64_t> blockedSize,
                                    DigestMethod method = DigestMethod::Fastest,
                                    DigestThreads threads = DigestThreads::Helper,
                                    const CoreIsFree& coreIsFree = {});

}  // namespace game
