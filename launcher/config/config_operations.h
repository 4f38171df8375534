#pragma once
// The configuration's bound operations: GetConfig, ReloadConfig, DebugConfig,
// GetApiBase, GetHWID, IsBypass, ConfiguredAppTitle, CreateUpdateIni and
// InspectUpdateIni. Appends them to `ops`; each captures `app` by reference.
#include <vector>

#include "launcher/app.h"
#include "launcher/shell/shell.h"

namespace launcher {

void addConfigOperations(App& app, std::vector<shell::BoundOperation>& ops);

}  // namespace launcher
