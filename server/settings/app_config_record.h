#pragma once
// The launcher configuration the portal publishes at "/app-config": the
// twenty text fields under their JSON keys, stored in the "app" scope over
// the launcher's built-in values.
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "server/settings/settings_store.h"

namespace settings {

// (key, built-in value), in the launcher's field order.
const std::vector<std::pair<std::string, std::string>>& appConfigDefaults();
bool isAppConfigKey(const std::string& key);
// Built-in values overlaid with the stored ones; every value a string.
core::Json loadAppConfig(SettingsStore& store);

}  // namespace settings
