#pragma once
// Readers of configuration texts: they trim where the stored record keeps
// values exactly as received. Pure functions except those taking the App,
// which read its current record (a copy, under its lock).
#include <string>
#include <string_view>

#include "launcher/app.h"
#include "launcher/app_config.h"

namespace launcher {

// defaultString and configFlagEnabled: launcher/app_config.h.
// The window title: AppTitle trimmed, "Tavrin" when blank.
std::string ConfiguredAppTitle(const AppConfig& config);
std::string ConfiguredAppTitle(const App& app);
// A portal API base ready for joining paths: trimmed, trailing "/" removed,
// and the built-in base when nothing is left.
std::string apiBaseOrBuiltin(std::string_view apiBase);

}  // namespace launcher
