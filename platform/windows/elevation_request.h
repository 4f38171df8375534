#pragma once
// The request that starts an elevated copy of the launcher: what goes to
// ShellExecuteExW. A pure function, so the command line can be checked where
// no elevation prompt exists.
#include <filesystem>
#include <string>
#include <vector>

namespace platform::win {

struct ElevationRequest {
    std::string verb;        // "runas"
    std::string file;        // the executable
    std::string parameters;  // the arguments, quoted by the C runtime's rules
    std::string directory;   // the executable's folder
    int show = 1;            // SW_SHOWNORMAL
};

// `executable` (UTF-8 text) started elevated with `args` unchanged.
ElevationRequest elevationRequest(const std::string& executable, const std::vector<std::string>& args);

}  // namespace platform::win
