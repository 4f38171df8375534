#pragma once
// A helper program run to its end without a console window (PowerShell for
// the shortcut fallback). Windows only.
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"

namespace platform::win {

// Runs `program` with `args`, this process's environment plus `extraEnv`
// ("NAME=value"), standard handles on the null device; answers its exit code.
core::Result<unsigned long> runHiddenAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
                                             const std::vector<std::string>& extraEnv);

}  // namespace platform::win
