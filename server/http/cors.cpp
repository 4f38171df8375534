/*
 * Decides whether a page's origin may call the API and writes the matching response headers. The
 * constructor brings the listed origins to one lower-case form, allows() tries that list before it
 * tests for loopback, and applyCors() turns the verdict into headers and, for OPTIONS, into a
 * complete answer.
 */
#include "server/http/cors.h"

#include <httplib.h>

#include "core/text.h"
#include "core/url.h"

namespace portal {

CorsPolicy::CorsPolicy(std::vector<std::string> extraOrigins) {
    for (auto& o : extraOrigins) {
        std::string t = core::toLower(core::trimSpaceAndSlashes(o));
        if (!t.empty()) extra_.push_back(t);
    }
}

bool CorsPolicy::allows(const std::string& origin) const {
    std::string o = core::toLower(origin);
    for (const auto& e : extra_)
        if (o == e) return true;
    auto u = core::parseUrl(o);
    if (!u || (u->scheme != "http" && u->scheme != "https")) return false;
    // An Origin is just scheme, host and port; a loopback URL with anything more is refused.
    if (!u->userinfo.empty() || !u->path.empty() || u->hasQuery || !u->fragment.empty()) return false;
    return u->host == "127.0.0.1" || u->host == "localhost" || u->host == "[::1]";
}

bool applyCors(const CorsPolicy& policy, const httplib::Request& req, httplib::Response& res) {
    std::string origin = req.get_header_value("Origin");
    bool allowed = !origin.empty() && policy.allows(origin);
    if (allowed) {
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Access-Control-Allow-Credentials", "true");
        // The echoed origin differs per caller, so caches must keep the answers apart.
        res.set_header("Vary", "Origin");
    }
    if (req.method != "OPTIONS") return false;
    if (!allowed) {
        res.status = 403;
        return true;
    }
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    std::string asked = req.get_header_value("Access-Control-Request-Headers");
    res.set_header("Access-Control-Allow-Headers",
                   asked.empty() ? "Authorization, Content-Type, x-refresh-token, Cache-Control" : asked);
    if (req.get_header_value("Access-Control-Request-Private-Network") == "true")
        res.set_header("Access-Control-Allow-Private-Network", "true");
    res.set_header("Access-Control-Max-Age", "600");
    return true;
}

}  // namespace portal
