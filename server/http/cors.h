#pragma once
// Cross-origin policy: the pages call the API from another origin with
// credentials, so an allowed Origin is echoed with credentials allowed and
// preflights are answered. Loopback origins on any port are allowed by
// default; others only when listed.
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace portal {

class CorsPolicy {
public:
    explicit CorsPolicy(std::vector<std::string> extraOrigins = {});
    // True for http(s)://127.0.0.1[:port], http(s)://localhost[:port],
    // http(s)://[::1][:port] and the listed origins (exact, case-insensitive).
    bool allows(const std::string& origin) const;

private:
    std::vector<std::string> extra_;
};

// The server's pre-routing step for CORS: adds the headers and answers
// OPTIONS preflights (204, or 403 for an origin not allowed); true when it
// answered the request.
bool applyCors(const CorsPolicy& policy, const httplib::Request& req, httplib::Response& res);

}  // namespace portal
