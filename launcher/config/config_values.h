#pragma once
// Readers of configuration texts: they trim where the stored record keeps
// values exactly as received. Pure functions except those taking the App,
// which read its current record (a copy, under its lock).
#include <string>
#include <string_view>

#include "launcher/app.h"
#include "launcher/app_config.h"

namespace launcher {

// `value` without surrounding white space, or `fallback` when that is empty.
std::string defaultString(std::string_view value, std::string_view fallback);
// True exactly for "true", "1", "yes" and "on", in any case and with
// surrounding white space.
bool configFlagEnabled(std::string_view value);
// The window title: AppTitle trimmed, "Tavrin" when blank.
std::string ConfiguredAppTitle(const AppConfig& config);
std::string ConfiguredAppTitle(const App& app);
// A portal API base ready for joining paths: trimmed, trailing "/" removed,
// and the built-in base when nothing is left.
std::string apiBaseOrBuiltin(std::string_view apiBase);

}  // namespace launcher
