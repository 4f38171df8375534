#pragma once
// Cross-origin policy: the pages call the API from another origin with
// credentials, so an allowed Origin is echoed with credentials allowed and
// preflights are answered. Loopback origins on any port are allowed by
// default; others only when listed.
#include <string>
#include <vector>

namespace httplib {
class Server;
}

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

// Installs the pre-routing step that adds the CORS headers and answers
// OPTIONS preflights with 204.
void installCors(httplib::Server& server, CorsPolicy policy);

}  // namespace portal
