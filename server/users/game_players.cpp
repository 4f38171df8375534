#include "server/users/game_players.h"

#include "server/users/user_json.h"

namespace users {

namespace {

LinkRow fromRow(const db::Row& r) {
    return LinkRow{r.integer("id"), r.text("account"), r.integer("created_at"), r.integer("tien_that")};
}

}  // namespace

core::Result<LinkRow> linkOf(db::Database& db, const std::string& account, int64_t now) {
    std::optional<LinkRow> out;
    auto st = db.transaction([&]() -> core::Status {
        auto row = db.one("SELECT id, account, created_at, tien_that FROM users WHERE account = ?", {account});
        if (!row) return row.error();
        if (!*row) {
            // An empty password hash never verifies: the row cannot sign in
            // through the built-in store.
            auto ins = db.run("INSERT INTO users(account, password_hash, created_at) VALUES (?, '', ?)", {account, now});
            if (!ins) return ins.error();
            row = db.one("SELECT id, account, created_at, tien_that FROM users WHERE account = ?", {account});
            if (!row || !*row) return core::Error("link row of " + account);
        }
        out = fromRow(**row);
        return std::nullopt;
    });
    if (st) return core::Error("link game account " + account, *st);
    return *out;
}

core::Result<std::optional<LinkRow>> linkById(db::Database& db, int64_t id) {
    auto row = db.one("SELECT id, account, created_at, tien_that FROM users WHERE id = ?", {id});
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
