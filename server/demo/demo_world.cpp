#include "server/demo/demo_world.h"

#include "core/text.h"
#include "server/demo/demo_accounts.h"
#include "server/demo/demo_client_publish.h"
#include "server/demo/demo_content.h"

namespace demo {

namespace {

std::string seedOrigin(const portal::Services& s) {
    if (!core::isBlank(s.opt.publicUrl)) return core::trimSpaceAndSlashes(s.opt.publicUrl);
    std::string host = s.opt.host == "0.0.0.0" || s.opt.host.empty() ? "127.0.0.1" : s.opt.host;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(s.opt.port);
}

core::Result<std::string> createAll(portal::Services& s) {
    auto notice = createDemoAccounts(s);
    if (!notice) return core::Error("accounts", notice.error());
    if (auto e = createDemoContent(s, seedOrigin(s))) return *e;
    auto client = publishDemoClient(s);
    if (!client) return core::Error("demo client", client.error());
    return *notice + *client;
}

}  // namespace

core::Result<std::string> createDemoWorld(portal::Services& s) {
    std::string out;
    auto st = s.db.transaction([&]() -> core::Status {
        // Instances started together on one new database all found it
        // empty: the first to hold the write lock creates the world, the
        // others find its admin here and start on it as on a later start.
        auto admins = s.admins.count();
        if (!admins) return admins.error();
        if (*admins > 0) return std::nullopt;
        auto r = createAll(s);
        if (!r) return r.error();
        out = *r;
        return std::nullopt;
    });
    if (st) return *st;
    return out;
}

}  // namespace demo
