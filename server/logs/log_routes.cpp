// GET /admin/logs?q=: the latest 200 activity entries, optionally those whose
// actor, action or detail contains `q`.
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/users/user_json.h"

namespace portal {

namespace {

Reply list(Services& s, Ctx& c) {
    std::string q = core::trim(c.query("q").value_or(""));
    auto rows = s.log.latest(q, 200);
    if (!rows) return serverError();
    core::Json items = core::Json::array();
    for (const auto& r : *rows)
        items.push_back({{"ID", r.integer("id")},
                         {"Account", r.text("actor")},
                         {"Action", r.text("action")},
                         {"Detail", r.text("detail")},
                         {"createdAt", users::isoTime(r.integer("created_at"))}});
    return ok({{"logs", items}});
}

}  // namespace

void registerLogRoutes(Router& r, Services& s) {
    r.get("/admin/logs", Access::Admin, [&s](Ctx& c) { return list(s, c); });
}

}  // namespace portal
