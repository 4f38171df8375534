#pragma once
// Writes the manifest tools' output files in one go.
#include <filesystem>
#include <string_view>

#include "core/error.h"

namespace game {

// Creates or truncates `path`, writes `bytes` and sets mode 0644.
core::Status writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace game
