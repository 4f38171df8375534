#pragma once
// SHA-256 of a file's content, read as a stream (never held whole).
#include <filesystem>
#include <string>

#include "core/error.h"

namespace core {

// 64 upper-case hexadecimal digits; fails when the file cannot be opened or read.
Result<std::string> sha256FileHex(const std::filesystem::path& path);

}  // namespace core
