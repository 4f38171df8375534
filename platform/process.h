#pragma once
// Starting other programs. One implementation file per platform (posix/ now).
//
// Every function is thread-safe. Children inherit the launcher's environment.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cancel.h"
#include "core/error.h"

namespace platform {

// Starts `program` (an absolute path, used as it is: no extension lookup)
// with `args` in the working folder `workDir`, standard input from the null
// device, and does not wait for it. Answers the child's process id. The child
// is reaped in the background so it never lingers as a zombie.
core::Result<int> startProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& workDir);

// The outcome of a program run to its end.
struct ProcessRun {
    // Unset when the program exited with status 0. Otherwise the start
    // failure, "exit status N", "signal: NAME", or the token's error when the
    // token ended the run.
    core::Status error;
    // Standard output and standard error, interleaved as written.
    std::string output;
};

// Runs `program` with `args` without standard input (the null device), waits
// for it and collects its output. Cancelling `token` kills the process at
// once; the run then reports the token's error ("context canceled").
ProcessRun runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const core::CancelToken& token);

// The first executable file named `name` in the folders of the program search
// path ($PATH), if any.
std::optional<std::filesystem::path> findProgram(std::string_view name);

// Shows `folder` in the desktop's file manager (xdg-open here), not waited
// for. Answers the opener's process id.
core::Result<int> openFolder(const std::filesystem::path& folder);

// Makes `file` startable by its owner: files written by the downloader carry
// no execute permission, which this platform needs to start a program.
core::Status ensureOwnerExecutable(const std::filesystem::path& file);

}  // namespace platform
