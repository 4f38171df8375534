#pragma once
// Starting other programs, and what the launcher needs to know about its own
// process.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace platform {

// Whether the process may go on without asking for more rights. Linux has no
// elevation step, so a user's launcher always may.
bool runningWithEnoughRights();

int currentProcessId();
// True while a process with that id exists (a zombie still counts).
bool processExists(int pid);

// Starts argv (argv[0] looked up with findProgram unless it holds a "/") in a session of its own,
// detached from this process: not waited for, never left as a zombie, and it
// outlives the launcher. Standard input is /dev/null; `extraEnv` entries
// ("NAME=value") are added to this process's environment. Fails when the
// program cannot be found or executed.
core::Status startDetached(const std::vector<std::string>& argv, const std::filesystem::path& workDir = {},
                           const std::vector<std::string>& extraEnv = {});

}  // namespace platform
