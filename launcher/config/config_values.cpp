#include "launcher/config/config_values.h"

#include "core/text.h"

namespace launcher {

std::string defaultString(std::string_view value, std::string_view fallback) {
    std::string v = core::trim(value);
    return v.empty() ? std::string(fallback) : v;
}

bool configFlagEnabled(std::string_view value) {
    std::string v = core::toLower(core::trim(value));
    return v == "true" || v == "1" || v == "yes" || v == "on";
}

std::string ConfiguredAppTitle(const AppConfig& config) { return defaultString(config.AppTitle, kBuiltinAppTitle); }

std::string ConfiguredAppTitle(const App& app) { return ConfiguredAppTitle(app.currentConfig()); }

std::string apiBaseOrBuiltin(std::string_view apiBase) {
    std::string base = core::trimSpaceAndSlashes(apiBase);
    return base.empty() ? core::trimSpaceAndSlashes(kBuiltinApiBase) : base;
}

}  // namespace launcher
