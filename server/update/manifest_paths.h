#pragma once
// The two paths of the server-side list.pak tool. Both must lie inside the
// data folder's "uploads" (so the result is published and nothing else on
// the machine is read or written); relative paths start at the data folder,
// so the console's "./uploads/update" works as typed.
#include <filesystem>
#include <string>

#include "core/error.h"

namespace update {

inline constexpr const char* kDefaultSourceDir = "./uploads/update";
inline constexpr const char* kDefaultOutputFile = "./uploads/update/list.pak";

// Trims blanks and surrounding double quotes; empty gives `fallback`.
core::Result<std::filesystem::path> resolveUploadsPath(const std::filesystem::path& dataDir, const std::string& typed,
                                                       const std::string& fallback);

}  // namespace update
