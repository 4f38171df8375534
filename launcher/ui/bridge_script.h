#pragma once
// The text of "/host-bridge.js". Pure apart from the locked configuration
// read of bridgeScriptFor; thread-safe.
#include <string>
#include <string_view>

#include "launcher/app.h"

namespace launcher::ui {

// The bridge script with `apiBase` filled in as a JSON string literal. The
// literal is pure ASCII and holds no "<" or ">", so any text (quotes,
// "</script>", line or paragraph separators) yields a valid script.
std::string bridgeScript(std::string_view apiBase);

// The API base the pages get: APIBaseURL as stored, the built-in one when blank.
std::string bridgeApiBase(const AppConfig& config);

// bridgeScript() for the application's current configuration.
std::string bridgeScriptFor(const App& app);

// The built-in key sequence compiled into the script (build setting
// TAVRIN_ADMIN_SECURE_KEY).
std::string_view builtinAdminKey();

}  // namespace launcher::ui
