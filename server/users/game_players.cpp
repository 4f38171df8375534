#include "server/users/game_players.h"

#include "server/users/user_json.h"

namespace users {

namespace {

LinkRow fromRow(const db::Row& r) {
    return LinkRow{r.integer("id"), r.text("account"), r.integer("created_at"), r.integer("tien_that")};
}

}  // namespace

core::Result<LinkRow> linkOf(UserStore& store, const std::string& account, int64_t now) {
    auto row = store.byAccount(account);
    if (!row) return core::Error("link game account " + account, row.error());
    if (!*row) {
        // An empty password hash never verifies: the row cannot sign in
        // through the built-in store. A second request that made the row a
        // moment earlier makes this create fail; the second look finds it.
        NewUser u;
        u.account = account;
        u.createdAt = now;
        (void)store.create(u);
        row = store.byAccount(account);
        if (!row) return core::Error("link game account " + account, row.error());
        if (!*row) return core::Error("link game account " + account + ": no row");
    }
    return fromRow(**row);
}

core::Result<std::optional<LinkRow>> linkById(UserStore& store, int64_t id) {
    auto row = store.byId(id);
    if (!row) return row.error();
    if (!*row) return std::optional<LinkRow>();
    return std::optional<LinkRow>(fromRow(**row));
}

core::Json gameUserJson(const LinkRow& link, const gamedb::GameAccount& a) {
    return core::Json{{"ID", link.id},
                      {"Account", a.account},
                      {"Email", a.email},
                      {"Phone", a.phone},
                      {"Status", a.status},
                      {"nExtPoint", a.status},
                      {"nExtPoint1", a.point1},
                      {"nExtPoint2", a.point2},
                      {"TienThat", link.tienThat},
                      {"createdAt", isoTime(link.createdAt)}};
}

}  // namespace users
