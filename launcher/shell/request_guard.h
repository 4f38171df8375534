#pragma once
// Who may talk to the loopback shell server. The server listens on loopback
// only, but any local process or any web page in a browser could reach it:
// every request must name this server as its Host (no DNS rebinding), carry
// no foreign Origin (no cross-site requests) and present the secret.
// Pure functions; thread-safe.
#include <optional>
#include <string>
#include <string_view>

#include "launcher/shell/shell.h"

namespace shell {

inline constexpr const char* kSecretHeader = "X-Tavrin-Secret";
inline constexpr const char* kSecretCookie = "tavrin_secret";

// Compares in time that depends only on the lengths, never on where the texts
// differ. An empty `expected` matches nothing.
bool secretsEqual(std::string_view presented, std::string_view expected);

// The value of cookie `name` in one Cookie header; nullopt when absent.
std::optional<std::string> cookieValue(std::string_view cookieHeader, std::string_view name);

// True when a secret can travel unchanged in a URL query and a cookie:
// 1 to 256 characters of A-Z, a-z, 0-9, "-", ".", "_" and "~".
bool isUsableSecret(std::string_view secret);

class RequestGuard {
public:
    RequestGuard(int port, std::string secret) : port_(port), secret_(std::move(secret)) {}

    // Host is "127.0.0.1:<port>" or "localhost:<port>", and Origin, when
    // present, is this server's own origin under either host name.
    bool fromOwnSite(const Request& req) const;
    // The secret travels in the header or the cookie.
    bool presentsSecret(const Request& req) const;
    bool matchesSecret(std::string_view candidate) const { return secretsEqual(candidate, secret_); }

private:
    bool isOwnHost(std::string_view host) const;
    int port_;
    std::string secret_;
};

}  // namespace shell
