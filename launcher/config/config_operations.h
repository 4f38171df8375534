#pragma once
// The configuration's bound operations: GetConfig, ReloadConfig, DebugConfig,
// GetApiBase, GetHWID, IsBypass, ConfiguredAppTitle, CreateUpdateIni and
// InspectUpdateIni. Appends them to `ops`; each captures `app` by reference.
// None of them fails: problems come back inside the answer. Only an argument
// of the wrong JSON type makes the call reject.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "launcher/app.h"
#include "launcher/app_config.h"
#include "launcher/shell/shell.h"

namespace launcher {

void addConfigOperations(App& app, std::vector<shell::BoundOperation>& ops);

// The 27-key map GetConfig answers for `config` (without resolving).
core::Json configForPages(const AppConfig& config);
// The operations themselves, callable without the shell.
core::Json GetConfig(App& app);
core::Json ReloadConfig(App& app);
core::Json DebugConfig(App& app, const std::string& token);
std::string GetApiBase(const App& app);
std::string GetHWID();
bool IsBypass();
// 32 upper-case hexadecimal digits: the first 16 bytes of the SHA-256 of
// `hostName`, or of "windows-amd64" when it is empty.
std::string hwidOf(std::string_view hostName);

}  // namespace launcher
