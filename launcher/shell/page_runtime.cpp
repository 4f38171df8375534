#include "launcher/shell/page_runtime.h"

#include "core/json.h"
#include "core/text.h"

namespace shell {

// The runtime's source, page_runtime.js, built into the program
// (cmake/EmbedText.cmake); __NAMES__ and __SCRIPT_EVENT__ stand for JSON.
extern const std::string_view kRuntimeTemplate;

namespace {

// JSON inside an inline script: "</" would end the script element early.
std::string scriptSafeJson(const core::Json& j) { return core::replaceAll(core::dumpJson(j), "</", "<\\/"); }

size_t findIgnoringCase(std::string_view hay, std::string_view needle) {
    if (needle.size() > hay.size()) return std::string_view::npos;
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
        if (core::iequals(hay.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

}  // namespace

std::string pageRuntimeScript(const std::vector<std::string>& operationNames) {
    std::string out(kRuntimeTemplate);
    // Names last: a name's text must not be taken for a placeholder.
    out = core::replaceAll(std::move(out), "__SCRIPT_EVENT__", scriptSafeJson(core::Json(kScriptEvent)));
    out = core::replaceAll(std::move(out), "__NAMES__", scriptSafeJson(core::Json(operationNames)));
    return out;
}

std::string injectScript(std::string_view html, std::string_view script) {
    size_t at = findIgnoringCase(html, "</head>");
    if (at == std::string_view::npos) at = findIgnoringCase(html, "<body");
    if (at == std::string_view::npos) at = html.size();
    std::string out;
    out.reserve(html.size() + script.size() + 20);
    out.append(html.substr(0, at));
    out.append("<script>");
    out.append(script);
    out.append("</script>");
    out.append(html.substr(at));
    return out;
}

bool isHtmlContentType(std::string_view contentType) {
    std::string t = core::toLower(core::trim(contentType));
    auto semi = t.find(';');
    if (semi != std::string::npos) t = core::trim(std::string_view(t).substr(0, semi));
    return t == "text/html";
}

}  // namespace shell
