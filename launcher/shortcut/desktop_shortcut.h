#pragma once
// The desktop shortcut to the launcher, made at every start and never
// replaced once it exists.
#include <filesystem>

#include "core/error.h"
#include "launcher/app.h"

namespace launcher {

// The background task: a "<sanitized title>" shortcut (".lnk" on Windows,
// a ".desktop" entry elsewhere) to the running executable in the user's
// desktop folder. Reports nothing.
void ensureDesktopShortcut(App& app);

// The file work of ensureDesktopShortcut, its inputs given. Answers the file
// written, or an empty path when there was nothing to do: a file of that name
// already exists (never replaced), the desktop folder is missing, or the
// executable path is empty or cannot be written into an entry.
core::Result<std::filesystem::path> writeDesktopShortcut(const std::filesystem::path& desktopDir,
                                                         const std::string& title,
                                                         const std::filesystem::path& executable);

}  // namespace launcher
