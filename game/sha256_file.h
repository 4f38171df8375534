#pragma once
// Streams a file through SHA-256. Thread-safe.
#include <filesystem>
#include <string>

#include "core/error.h"

namespace game {

// The file's SHA-256 as 64 upper-case hexadecimal digits. Reads the file in
// 1 MiB pieces; fails when it cannot be opened or read.
core::Result<std::string> sha256File(const std::filesystem::path& path);

}  // namespace game
