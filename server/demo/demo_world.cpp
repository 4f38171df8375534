#include "server/demo/demo_world.h"

#include "core/text.h"
#include "server/demo/demo_accounts.h"
#include "server/demo/demo_client_publish.h"
#include "server/demo/demo_content.h"

namespace demo {

core::Result<std::string> createDemoWorld(portal::Services& s) {
    auto notice = createDemoAccounts(s);
    if (!notice) return core::Error("accounts", notice.error());
    std::string origin = s.opt.publicUrl;
    if (core::isBlank(origin)) {
        std::string host = s.opt.host == "0.0.0.0" || s.opt.host.empty() ? "127.0.0.1" : s.opt.host;
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        origin = "http://" + host + ":" + std::to_string(s.opt.port);
    }
    if (auto e = createDemoContent(s, core::trimSpaceAndSlashes(origin))) return *e;
    auto client = publishDemoClient(s);
    if (!client) return core::Error("demo client", client.error());
    return *notice + *client;
}

}  // namespace demo
