#pragma once
// Administrator rights: the check, and the relaunch through the elevation
// prompt. Windows only.
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"

namespace platform::win {

bool isRunningAsAdministrator();

// Starts `executable` elevated with `args` (the prompt is shown to the user)
// and returns once it has started. A refused prompt fails with the system's
// text for error 1223; a failure without an error code is error 5 (access
// denied).
core::Status runAsAdministrator(const std::filesystem::path& executable, const std::vector<std::string>& args);

}  // namespace platform::win
