#pragma once
// Shell shortcuts (".lnk" files) through the shell's own IShellLinkW and
// IPersistFile. Windows only; any thread (COM is set up for the call).
#include <filesystem>

#include "core/error.h"

namespace platform::win {

struct ShellLink {
    std::filesystem::path target;
    std::filesystem::path workDir;
    std::filesystem::path iconPath;
    int iconIndex = 0;
};

// Writes `link` to `file` (replacing a file of that name).
core::Status writeShellLink(const std::filesystem::path& file, const ShellLink& link);
// Reads a shortcut back.
core::Result<ShellLink> readShellLink(const std::filesystem::path& file);

}  // namespace platform::win
