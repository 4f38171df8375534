#include "platform/windows/elevation_request.h"

#include "platform/windows/windows_args.h"

namespace platform::win {

ElevationRequest elevationRequest(const std::string& executable, const std::vector<std::string>& args) {
    ElevationRequest r;
    r.verb = "runas";
    r.file = executable;
    r.parameters = launcher::joinWindowsArgs(args);
    auto sep = executable.find_last_of("\\/");
    r.directory = sep == std::string::npos ? std::string() : executable.substr(0, sep == 2 && executable[1] == ':' ? 3 : sep);
    r.show = 1;
    return r;
}

}  // namespace platform::win
