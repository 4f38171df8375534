#pragma once
// The update.ini write and inspection steps, without the administrator check:
// the bound operations run requireAdmin first; the local endpoint
// "/__local/update-ini" runs these directly. Answers are the result maps.
#include <string>

#include "core/json.h"
#include "launcher/app.h"

namespace launcher {

core::Json writeUpdateIni(App& app, const std::string& apiBaseUrl);
core::Json inspectUpdateIni(App& app);

}  // namespace launcher
