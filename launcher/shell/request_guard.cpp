/*
 * Judges a request by its headers alone. fromOwnSite and presentsSecret are independent, so a
 * caller that needs both must ask both. Each walks the full header list instead of taking the
 * first match, so repeated headers count: a second Host refuses the request, while one matching
 * secret among several is enough.
 */
#include "launcher/shell/request_guard.h"

#include "core/text.h"

namespace shell {

bool secretsEqual(std::string_view presented, std::string_view expected) {
    // Without this, two empty texts would compare equal, as the loop would have nothing to look
    // at.
    if (expected.empty()) return false;
    // A wrong length is recorded, not returned at once: "abc12" against "abc123" still walks all
    // six positions, with 0 standing in for the missing one. Differences are OR-ed in, so later
    // matches cannot clear them.
    unsigned char diff = presented.size() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < expected.size(); ++i) {
        unsigned char p = i < presented.size() ? static_cast<unsigned char>(presented[i]) : 0;
        diff |= static_cast<unsigned char>(p ^ static_cast<unsigned char>(expected[i]));
    }
    return diff == 0;
}

std::optional<std::string> cookieValue(std::string_view cookieHeader, std::string_view name) {
    for (const auto& part : core::split(cookieHeader, ';')) {
        std::string pair = core::trim(part);
        auto eq = pair.find('=');
        if (eq == std::string::npos) continue;
        if (core::trim(std::string_view(pair).substr(0, eq)) != name) continue;
        std::string value = core::trim(std::string_view(pair).substr(eq + 1));
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

bool isUsableSecret(std::string_view secret) {
    if (secret.empty() || secret.size() > 256) return false;
    for (char c : secret) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '.' || c == '_' || c == '~';
        if (!ok) return false;
    }
    return true;
}

bool RequestGuard::isOwnHost(std::string_view host) const {
    std::string suffix(1, ':');
    suffix += std::to_string(port_);
    if (!core::endsWith(host, suffix)) return false;
    std::string_view name = host.substr(0, host.size() - suffix.size());
    return name == "127.0.0.1" || core::iequals(name, "localhost");
}

bool RequestGuard::fromOwnSite(const Request& req) const {
    bool hostSeen = false;
    for (const auto& [k, v] : req.headers) {
        if (core::iequals(k, "Host")) {
            if (hostSeen || !isOwnHost(v)) return false;
            hostSeen = true;
        } else if (core::iequals(k, "Origin")) {
            if (!core::startsWith(v, "http://") || !isOwnHost(std::string_view(v).substr(7))) return false;
        }
    }
    // A missing Origin is accepted, a missing Host is not.
    return hostSeen;
}

bool RequestGuard::presentsSecret(const Request& req) const {
    for (const auto& [k, v] : req.headers) {
        if (core::iequals(k, kSecretHeader) && matchesSecret(v)) return true;
        if (core::iequals(k, "Cookie")) {
            if (auto c = cookieValue(v, kSecretCookie); c && matchesSecret(*c)) return true;
        }
    }
    return false;
}

}  // namespace shell
