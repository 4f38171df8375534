#pragma once
// The update.ini write and inspection steps, without the administrator check:
// the bound operations run requireAdmin first; the local endpoint
// "/__local/update-ini" runs these directly. Answers are the result maps.
#include <filesystem>
#include <string>

#include "core/json.h"
#include "launcher/app.h"

namespace launcher {

core::Json writeUpdateIni(App& app, const std::string& apiBaseUrl);
core::Json inspectUpdateIni(App& app);

// The same steps on a given file.
core::Json writeUpdateIniAt(const std::filesystem::path& path, const std::string& apiBaseUrl);
core::Json inspectUpdateIniAt(const std::filesystem::path& path);

// The bound operations: requireAdmin(token), then the step above.
core::Json CreateUpdateIni(App& app, const std::string& apiBaseUrl, const std::string& token);
core::Json InspectUpdateIni(App& app, const std::string& token);

}  // namespace launcher
