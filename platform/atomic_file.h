#pragma once
// Files that appear whole or not at all, for folders several processes read
// and write at once (instances of one server sharing a folder, perhaps over
// the network). The bytes go to a new file of a unique temporary name in the
// target's folder, reach the disk, and only then take the target's name.
// POSIX only: the portal server is the one user.
#include <filesystem>
#include <string_view>

#include "core/error.h"

namespace platform {

// Writes `bytes` as `path`, replacing any file there. A reader finds the
// previous file or the whole new one, never a part; writers racing on one
// path each put a whole file in place, the last one staying.
core::Status replaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Writes `bytes` as `path` unless a file is there already: then (another
// writer came first) that file is left as it is and the answer is false.
// The file has `perms` (less the creation mask) from its first byte on.
core::Result<bool> createFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                        std::filesystem::perms perms);

}  // namespace platform
