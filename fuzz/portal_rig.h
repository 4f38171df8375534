#pragma once
// One portal server for a fuzz process: a fresh data folder, the demo world,
// fast password hashing, an admin and a player signed in. Each request is
// answered in this thread through the server's own request parsing, routes
// and handlers, from its bytes, without a socket; everything one input
// changes in the database is rolled back after it, so every input meets the
// same world and the database does not grow over millions of runs.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "fuzz/fuzz_support.h"
#include "platform/http_server.h"
#include "server/app/portal_server.h"

namespace fuzz {

struct PortalAnswer {
    int status = 0;  // 0: no answer
    std::string body;
};

class PortalRig {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    static PortalRig& instance() {
        static PortalRig* rig = new PortalRig();  // lives until the process ends
        return *rig;
    }

    // Sends one request, as a client at 127.0.0.1 would, and answers the result.
    PortalAnswer send(const std::string& method, const std::string& target, const std::string& body,
                      const Headers& headers = {}) {
        std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
        if (method != "GET") {
            request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        }
        request += "\r\n";
        if (method != "GET") request += body;
        const std::string answer = server_->serveBytes(std::move(request));
        return {platform::answerStatus(answer), std::string(platform::answerBody(answer))};
    }

    // Runs one input's requests; what they change in the database is undone
    // afterwards. Every handler's own transaction joins this one.
    template <typename F>
    void isolated(F&& requests) {
        (void)server_->services().db.transaction([&]() -> core::Status {
            requests();
            return core::Error("undo the input's changes");
        });
    }

    Headers bearer(bool admin) const {
        const std::string& token = admin ? adminToken_ : playerToken_;
        return {{"Authorization", "Bearer " + token}};
    }

    // Opens new sessions for the admin and the player (the admin's expires
    // after minutes). Straight from the session store: a password check
    // would cost a hash and could meet the sign-in throttle that fuzzed
    // sign-ins have filled.
    void signIn() {
        auto& s = server_->services();
        adminToken_ = openSession(portal::Principal::Kind::Admin, "SELECT id FROM admins WHERE username = 'admin'",
                                  {s.opt.adminAccessTtl, s.opt.adminRefreshTtl});
        playerToken_ = openSession(portal::Principal::Kind::Player, "SELECT id FROM users WHERE account = 'demo'",
                                   {s.opt.playerAccessTtl, s.opt.playerRefreshTtl});
    }

    // A 500 answer means a handler threw: a fault, whatever the input.
    static void checkAnswer(const PortalAnswer& r, const std::string& what) {
        check(r.status != 0, what + ": no answer");
        check(r.status != 500, what + ": 500 " + r.body);
    }

    portal::PortalServer& server() { return *server_; }

    static constexpr const char* kAdminPassword = "fuzz-admin-password";
    static constexpr const char* kPlayerPassword = "fuzz-player-password";

private:
    PortalRig() {
        portal::PortalOptions o;
        o.port = 0;
        o.dataDir = scratchDir() / "portal";
        o.fastPasswordHash = true;
        o.adminPassword = kAdminPassword;
        o.playerPassword = kPlayerPassword;
        auto created = portal::PortalServer::create(std::move(o));
        if (!created) fail("portal: " + created.error().text());
        server_ = std::move(*created);
        signIn();
    }

    std::string openSession(portal::Principal::Kind kind, const char* whoQuery, auth::SessionTtl ttl) {
        auto& s = server_->services();
        auto row = s.db.one(whoQuery);
        if (!row || !*row) fail(std::string("no account for ") + whoQuery);
        auto tokens = s.sessions.open(kind, (*row)->integer("id"), ttl);
        if (!tokens) fail("open session: " + tokens.error().text());
        return tokens->access;
    }

    std::unique_ptr<portal::PortalServer> server_;
    std::string adminToken_, playerToken_;
};

}  // namespace fuzz
