#pragma once
// Where the launcher looks for its local configuration files (update.ini,
// .env). Reads the file system on every call; nothing is cached.
#include <filesystem>
#include <string>

namespace launcher {

// The first existing entry among: the executable folder, then (when the
// working folder can be read) the working folder, "../release" and "release"
// under it, each joined with `fileName`; in absolute form. When none exists,
// the executable folder joined with `fileName`.
std::filesystem::path findConfigFile(const std::string& fileName);

}  // namespace launcher
