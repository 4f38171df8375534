#pragma once
// The launcher's HTTP client: the system's CA certificates, plus an extra CA
// file when one is named (for an operator's private CA or a test's own):
// `caFileOption` from the command line, else the TAVRIN_EXTRA_CA_FILE
// environment variable, read once at start.
#include <memory>
#include <string>

#include "core/error.h"
#include "core/http_client.h"

namespace launcher {

inline constexpr const char* kExtraCaEnvironment = "TAVRIN_EXTRA_CA_FILE";

core::Result<std::unique_ptr<core::HttpClient>> launcherHttpClient(const std::string& caFileOption = {});

}  // namespace launcher
