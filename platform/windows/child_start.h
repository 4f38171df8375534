#pragma once
// CreateProcessW as the launcher uses it: the command line quoted by the C
// runtime's rules, an optional working folder and environment, and exactly
// the standard handles given passed to the child (no other inheritable
// handle of this process leaks into it). Windows only; internal to
// platform/windows/.
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"

namespace platform::win {

struct ChildStart {
    std::filesystem::path program;   // used as it is, no search or extension lookup
    std::vector<std::string> args;   // after the program name, UTF-8
    std::filesystem::path workDir;   // empty: this process's
    // Extra "NAME=value" entries over this process's environment (a name
    // already set is replaced, names compared without regard to case).
    std::vector<std::string> extraEnv;
    DWORD flags = 0;                 // creation flags
    // Standard handles for the child; null ones become the null device.
    HANDLE in = nullptr, out = nullptr, err = nullptr;
};

// The full command line: the program and the arguments, each quoted.
std::wstring commandLineOf(const std::filesystem::path& program, const std::vector<std::string>& args);

// Starts the child. On success the caller owns both handles of the answer.
core::Result<PROCESS_INFORMATION> createChild(const ChildStart& start);

// A handle to the null device that children may inherit; null on failure.
// The caller closes it.
HANDLE openNullDevice(bool forWriting);

}  // namespace platform::win
