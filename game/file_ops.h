#pragma once
// File moves and copies used by downloads, updates and extraction.
// Written files are created with mode 0666 (less the process umask).
#include <filesystem>

#include "core/error.h"

namespace game {

// Copies `source`'s bytes to `target` (created or truncated); the target's
// folder must exist.
core::Status copyFileContent(const std::filesystem::path& source, const std::filesystem::path& target);

// Moves `source` onto `target`, creating the target's folder and replacing an
// existing target file; across file systems it copies, then deletes the
// source.
core::Status moveOrCopyFile(const std::filesystem::path& source, const std::filesystem::path& target);

// Milliseconds since 1970-01-01 UTC, for cache-busting and unique names.
int64_t unixMillis();

}  // namespace game
