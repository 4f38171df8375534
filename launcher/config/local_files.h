#pragma once
// Whole-file reads and writes for the launcher's own small files.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"

namespace launcher {

core::Result<std::string> readWholeFile(const std::filesystem::path& path);
// Replaces `path` with `content` in one write and gives it mode 0644.
core::Status writeWholeFile(const std::filesystem::path& path, std::string_view content);

}  // namespace launcher
