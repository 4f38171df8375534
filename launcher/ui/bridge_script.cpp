/*
 * Builds the bridge script by replacing a placeholder in a generated template with the API base.
 * bridgeScriptFor reads the configuration, bridgeApiBase chooses the address, and bridgeScript
 * encodes it and joins the pieces.
 */
#include "launcher/ui/bridge_script.h"

#include "core/json.h"
#include "core/text.h"
#include "launcher/ui/host_bridge_js.h"

namespace launcher::ui {

namespace {

// The quotes are part of the placeholder, since the literal put in its place brings its own.
constexpr std::string_view kApiBasePlaceholder = "\"__TAVRIN_API_BASE__\"";

std::string scriptStringLiteral(std::string_view text) {
    std::string literal =
        core::Json(std::string(text)).dump(-1, ' ', /*ensure_ascii=*/true, core::Json::error_handler_t::replace);
    literal = core::replaceAll(std::move(literal), "<", "\\u003c");
    return core::replaceAll(std::move(literal), ">", "\\u003e");
}

}  // namespace

std::string bridgeScript(std::string_view apiBase) {
    std::string_view script = generated::hostBridgeTemplate();
    // The build checks that the placeholder occurs exactly once.
    const size_t at = script.find(kApiBasePlaceholder);
    std::string out;
    // Only a size hint; escapes can make the literal longer.
    out.reserve(script.size() + apiBase.size() + 16);
    out.append(script.substr(0, at));
    out.append(scriptStringLiteral(apiBase));
    out.append(script.substr(at + kApiBasePlaceholder.size()));
    return out;
}

std::string bridgeApiBase(const AppConfig& config) {
    return core::isBlank(config.APIBaseURL) ? std::string(kBuiltinApiBase) : config.APIBaseURL;
}

std::string bridgeScriptFor(const App& app) { return bridgeScript(bridgeApiBase(app.currentConfig())); }

std::string_view builtinAdminKey() { return TAVRIN_ADMIN_SECURE_KEY; }

}  // namespace launcher::ui
