#pragma once
// Writes a list.pak manifest for a folder: one "path|HASH|size\n" line per
// file, sorted by lower-cased path. Independent of the launcher's App, so the
// portal server builds manifests with the very same code.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"

namespace game {

struct UpdateManifestEntry {
    std::string RelPath;  // "/"-separated, relative, case as on disk
    std::string Hash;     // 64 upper-case hex digits
    int64_t Size = 0;
};

struct UpdateManifest {
    std::vector<UpdateManifestEntry> entries;  // manifest order
    int64_t totalBytes = 0;
};

inline constexpr const char* kBlockIndexWriteFailed = "Không ghi được list.pak.blocks";

// Walks `sourceDir` (absolute), skipping `outputFile`, its block index and the
// files that are never listed, writes the block index "<outputFile>.blocks"
// (manifest/block_index.h) and then replaces `outputFile` through
// "<outputFile>.tmp". On
// failure the error's text is the complete message to show (for example
// "Tạo manifest thất bại: ..."); nothing is written before the walk succeeds.
core::Result<UpdateManifest> writeUpdateManifest(const std::filesystem::path& sourceDir,
                                                 const std::filesystem::path& outputFile);

}  // namespace game
