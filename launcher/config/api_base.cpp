#include "launcher/config/api_base.h"

#include <set>

#include "core/text.h"
#include "core/url.h"

namespace launcher {

bool isHTTPURL(std::string_view text) {
    auto url = core::parseUrl(core::trim(text));
    return url && (url->scheme == "http" || url->scheme == "https") && !url->host.empty();
}

std::vector<std::string> uniqueStrings(const std::vector<std::string>& list) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& entry : list) {
        std::string value = core::trimSpaceAndSlashes(entry);
        if (value.empty() || !seen.insert(core::toLower(value)).second) continue;
        out.push_back(std::move(value));
    }
    return out;
}

}  // namespace launcher
