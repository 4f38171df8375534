#pragma once
// Registers the API's routes on the HTTP server under the API root ("/api"),
// with the access level each needs. Authentication happens here, before the
// handler runs: a route for players or admins never sees a request without a
// live token of that kind.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/json.h"
#include "server/http/reply.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace portal {

enum class Access { Public, Player, Admin };

// Who a token belongs to.
struct Principal {
    enum class Kind { Player, Admin } kind = Kind::Player;
    int64_t id = 0;
    std::string name;  // account or admin user name
    int64_t sessionId = 0;
};

// Request context handed to every handler.
class Ctx {
public:
    // `clientAddress`: who sent the request (see client_address.h).
    Ctx(const httplib::Request& r, std::string clientAddress) : req(r), address_(std::move(clientAddress)) {}

    const httplib::Request& req;
    std::optional<Principal> who;

    // The request body as a JSON object; an Error for anything else.
    core::Result<core::Json> json() const;
    // The i-th capture of the route pattern (1-based), percent-decoded.
    std::string param(size_t i) const;
    std::optional<std::string> query(const std::string& name) const;
    std::string header(const std::string& name) const;
    // The client's address: the peer, or whom a trusted proxy names. What
    // limits count and logs record.
    const std::string& address() const { return address_; }
    // The bearer token of the Authorization header, or empty.
    std::string bearerToken() const;
    // Who the log names for this request: account, admin name or "system".
    std::string actor() const;

private:
    std::string address_;
};

using Handler = std::function<Reply(Ctx&)>;
// Resolves an access token to its owner; nullopt for unknown, expired or
// revoked tokens. Must be thread-safe.
using TokenResolver = std::function<std::optional<Principal>(const std::string& token)>;
// The client address of a request. Must be thread-safe.
using AddressResolver = std::function<std::string(const httplib::Request&)>;

class Router {
public:
    Router(httplib::Server& server, std::string apiRoot, TokenResolver resolver, AddressResolver clientAddress)
        : server_(server),
          root_(std::move(apiRoot)),
          resolve_(std::move(resolver)),
          clientAddress_(std::move(clientAddress)) {}

    void get(const std::string& pattern, Access access, Handler h) { add("GET", pattern, access, std::move(h)); }
    void post(const std::string& pattern, Access access, Handler h) { add("POST", pattern, access, std::move(h)); }
    void put(const std::string& pattern, Access access, Handler h) { add("PUT", pattern, access, std::move(h)); }
    void patch(const std::string& pattern, Access access, Handler h) { add("PATCH", pattern, access, std::move(h)); }
    void del(const std::string& pattern, Access access, Handler h) { add("DELETE", pattern, access, std::move(h)); }
    // A public GET whose handler writes the response itself (file downloads).
    void rawGet(const std::string& pattern, std::function<void(const httplib::Request&, httplib::Response&)> h);

private:
    void add(const char* method, const std::string& pattern, Access access, Handler h);

    httplib::Server& server_;
    std::string root_;
    TokenResolver resolve_;
    AddressResolver clientAddress_;
};

}  // namespace portal
