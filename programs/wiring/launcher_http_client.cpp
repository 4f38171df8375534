#include "programs/wiring/launcher_http_client.h"

#include <cstdlib>

namespace launcher {

core::Result<std::unique_ptr<core::HttpClient>> launcherHttpClient(const std::string& caFileOption) {
    core::HttpClientOptions options;
    if (!caFileOption.empty()) {
        options.extraCaFile = caFileOption;
    } else if (const char* fromEnvironment = std::getenv(kExtraCaEnvironment); fromEnvironment && *fromEnvironment) {
        options.extraCaFile = fromEnvironment;
    }
    return core::makeHttpClient(options);
}

}  // namespace launcher
