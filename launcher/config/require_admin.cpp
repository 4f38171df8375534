#include "launcher/config/require_admin.h"

#include <chrono>

#include "core/json.h"
#include "core/text.h"
#include "launcher/config/config_values.h"

namespace launcher {

namespace {

// Time limit of the confirmation request; the console's own session check
// answers well within it.
constexpr std::chrono::seconds kAdminCheckTimeout{10};

bool confirmsAdministrator(const core::HttpResponse& response) {
    if (response.status >= 400) return false;
    auto answer = core::parseJson(response.body);
    if (!answer || !answer->is_object()) return false;
    auto success = answer->find("success");
    auto admin = answer->find("admin");
    return success != answer->end() && success->is_boolean() && success->get<bool>() && admin != answer->end() &&
           admin->is_object() && !admin->empty();
}

}  // namespace

core::Status requireAdmin(App& app, const std::string& token) {
    const core::Error refusal(kAdminOnlyMessage);
    std::string bearer = core::trim(token);
    if (bearer.empty()) return refusal;
    core::HttpRequest request{"GET", apiBaseOrBuiltin(app.currentConfig().APIBaseURL) + "/admin/me",
                              {{"Authorization", "Bearer " + bearer}}, {}, /*acceptGzip=*/true};
    auto deadline = core::CancelToken::withTimeout(core::CancelToken::background(), kAdminCheckTimeout);
    auto response = app.http().send(request, deadline);
    if (!response || !confirmsAdministrator(*response)) return refusal;
    return std::nullopt;
}

}  // namespace launcher
