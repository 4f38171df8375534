#include "server/admin/card_store.h"

#include "server/db/store_support.h"

namespace admin {

core::Result<db::Rows> CardStore::all() {
    return db_.query("SELECT id, card_key, card_name, rate, status FROM cards ORDER BY id");
}

core::Result<std::optional<db::Row>> CardStore::byId(int64_t id) {
    return db_.one("SELECT id, card_key, card_name, rate, status FROM cards WHERE id = ?", {id});
}

core::Result<std::optional<db::Row>> CardStore::open(const std::string& key) {
    return db_.one("SELECT id, card_key, card_name, rate, status FROM cards WHERE card_key = ? AND status = 0", {key});
}

core::Status CardStore::create(const CardFields& c) {
    return db::succeeded(db_.run("INSERT INTO cards(card_key, card_name, rate, status) VALUES (?, ?, ?, ?)",
                                 {c.key, c.name, c.rate, c.status}));
}

core::Status CardStore::update(int64_t id, const CardFields& c) {
    return db::succeeded(db_.run("UPDATE cards SET card_key = ?, card_name = ?, rate = ?, status = ? WHERE id = ?",
                                 {c.key, c.name, c.rate, c.status, id}));
}

core::Result<bool> CardStore::remove(int64_t id) { return db::changedAny(db_.run("DELETE FROM cards WHERE id = ?", {id})); }

}  // namespace admin
