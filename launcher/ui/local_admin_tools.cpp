#include <optional>
#include <string>

#include "core/text.h"
#include "core/url.h"
#include "launcher/ui/ui_server.h"

namespace launcher::ui {

namespace {

constexpr std::string_view kUpdateIniPath = "/__local/update-ini";
constexpr std::string_view kUpdateManifestPath = "/__local/update-manifest";
// The endpoints take a URL or two folder paths; anything larger is not a
// request of the console.
constexpr size_t kMaxBodyBytes = 64 * 1024;

void answer(shell::Response& response, int status, const core::Json& body) {
    response.status = status;
    response.body = core::dumpJson(body) + "\n";
}

void answerUnknown(shell::Response& response, int status = 404) {
    answer(response, status, {{"ok", false}, {"success", false}, {"message", "Local admin endpoint không tồn tại"}});
}

// True when the request comes from a page of another origin. The console's own
// requests either carry no Origin or one naming this server's Host.
bool fromOtherOrigin(const shell::Request& request) {
    const std::string origin = request.header("Origin");
    if (origin.empty()) return false;
    const std::string host = request.header("Host");
    auto url = core::parseUrl(origin);
    return host.empty() || !url || !core::iequals(url->authority(), host);
}

// The body as a JSON object, or nullopt when it is not one (malformed,
// oversized, invalid UTF-8, another JSON type).
std::optional<core::Json> decodeObject(const std::string& body) {
    if (body.size() > kMaxBodyBytes) return std::nullopt;
    auto parsed = core::parseJson(body);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return std::move(parsed).value();
}

// A text field: missing or null reads as empty; any other type is invalid.
std::optional<std::string> textField(const core::Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void postUpdateIni(const LocalTools& tools, shell::Response& response, const shell::Request& request) {
    std::optional<std::string> apiBaseUrl;
    if (auto body = decodeObject(request.body)) apiBaseUrl = textField(*body, "apiBaseUrl");
    if (!apiBaseUrl)
        return answer(response, 400, {{"ok", false}, {"message", "Payload tạo update.ini không hợp lệ"}});
    answer(response, 200, tools.writeUpdateIni(*apiBaseUrl));
}

void postUpdateManifest(const LocalTools& tools, shell::Response& response, const shell::Request& request) {
    std::optional<std::string> sourceDir, outputFile;
    if (auto body = decodeObject(request.body)) {
        sourceDir = textField(*body, "sourceDir");
        outputFile = textField(*body, "outputFile");
    }
    if (!sourceDir || !outputFile)
        return answer(response, 400,
                      {{"ok", false}, {"success", false}, {"message", "Payload tạo list.pak không hợp lệ"}});
    answer(response, 200, tools.createUpdateManifest(*sourceDir, *outputFile));
}

}  // namespace

void handleLocalAdminTools(const LocalTools& tools, shell::Response& response, const shell::Request& request) {
    response.setHeader("Content-Type", "application/json; charset=utf-8");
    if (request.method == "OPTIONS") {
        response.status = 204;
        response.body.clear();
        return;
    }
    if (fromOtherOrigin(request)) return answerUnknown(response, 403);

    const std::string& path = request.path;
    if (path == kUpdateIniPath && request.method == "POST" && tools.writeUpdateIni)
        return postUpdateIni(tools, response, request);
    if (path == kUpdateIniPath && request.method == "GET" && tools.inspectUpdateIni)
        return answer(response, 200, tools.inspectUpdateIni());
    if (path == kUpdateManifestPath && request.method == "POST" && tools.createUpdateManifest)
        return postUpdateManifest(tools, response, request);
    answerUnknown(response);
}

}  // namespace launcher::ui
