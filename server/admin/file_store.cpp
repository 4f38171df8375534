#include "server/admin/file_store.h"

#include "server/db/store_support.h"

namespace admin {

core::Result<db::Rows> FileStore::all() {
    return db_.query("SELECT id, name, stored_path, size, created_at FROM files ORDER BY id DESC");
}

core::Result<std::optional<db::Row>> FileStore::byId(int64_t id) {
    return db_.one("SELECT id, name, stored_path, size, created_at FROM files WHERE id = ?", {id});
}

core::Status FileStore::add(const std::string& name, const std::string& storedPath, int64_t size, int64_t createdAt) {
    return db::succeeded(db_.run("INSERT INTO files(name, stored_path, size, created_at) VALUES (?, ?, ?, ?)",
                                 {name, storedPath, size, createdAt}));
}

core::Status FileStore::remove(int64_t id) { return db::succeeded(db_.run("DELETE FROM files WHERE id = ?", {id})); }

}  // namespace admin
