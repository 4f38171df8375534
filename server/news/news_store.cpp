/*
 * Runs the SQL for news posts and banners. Queries that return whole records start from one of two
 * shared SELECT prefixes and add their own WHERE, ORDER BY or LIMIT, so rows of one kind have the
 * same columns whichever query found them. Caller values are bound to ? placeholders, not joined
 * into the text. The published reads require is_active = 1, while allPosts and post also return
 * inactive rows. Single-row reads keep a database error apart from an empty optional, which means
 * that no row matched.
 */
#include "server/news/news_store.h"

#include "server/db/store_support.h"

namespace news {

namespace {
// The trailing space is needed because callers append WHERE or ORDER BY directly. updated_at is
// written by createPost and updatePost but is not among the columns read.
constexpr const char* kSelectPosts =
    "SELECT id, title, slug, category, image, link, description, content, is_hot, is_active, created_at "
    "FROM news_posts ";
constexpr const char* kSelectBanners =
    "SELECT id, title, image, link, sort_order, is_active, created_at FROM banners ";
}  // namespace

core::Result<db::Rows> NewsStore::published(const std::string& category, int64_t limit) {
    if (category.empty())
        return db_.query(std::string(kSelectPosts) + "WHERE is_active = 1 ORDER BY id DESC LIMIT ?", {limit});
    return db_.query(std::string(kSelectPosts) + "WHERE is_active = 1 AND category = ? ORDER BY id DESC LIMIT ?",
                     {category, limit});
}

core::Result<std::optional<db::Row>> NewsStore::publishedById(int64_t id) {
    return db_.one(std::string(kSelectPosts) + "WHERE is_active = 1 AND id = ?", {id});
}

core::Result<std::optional<db::Row>> NewsStore::publishedBySlug(const std::string& slug) {
    return db_.one(std::string(kSelectPosts) + "WHERE is_active = 1 AND slug = ?", {slug});
}

core::Result<db::Rows> NewsStore::allPosts() { return db_.query(std::string(kSelectPosts) + "ORDER BY id DESC"); }

core::Result<std::optional<db::Row>> NewsStore::post(int64_t id) {
    return db_.one(std::string(kSelectPosts) + "WHERE id = ?", {id});
}

core::Result<bool> NewsStore::slugTaken(const std::string& slug, int64_t selfId) {
    // Leaving out selfId lets a post keep its own slug when it is edited. Passing an id that no
    // row has makes the check cover every post.
    auto r = db_.one("SELECT id FROM news_posts WHERE slug = ? AND id <> ?", {slug, selfId});
    if (!r) return r.error();
    return r->has_value();
}

core::Result<int64_t> NewsStore::createPost(const PostFields& p, int64_t createdAt, int64_t updatedAt) {
    // Values bind by position, so this list must follow the column list: 11 columns, 11
    // placeholders and 11 values. Adding a column means changing all three.
    return db::insertReturningId(
        db_,
        "INSERT INTO news_posts(title, slug, category, image, link, description, content, is_hot, is_active, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {p.title, p.slug, p.category, p.image, p.link, p.description, p.content, p.isHot, p.isActive, createdAt,
         updatedAt});
}

core::Status NewsStore::updatePost(int64_t id, const PostFields& p, int64_t updatedAt) {
    // Overwrites every editable column, so p must hold the complete post and not just the changed
    // fields. created_at is left alone, and id binds last, for the WHERE.
    return db::succeeded(db_.run(
        "UPDATE news_posts SET title = ?, slug = ?, category = ?, image = ?, link = ?, description = ?, content = ?, "
        "is_hot = ?, is_active = ?, updated_at = ? WHERE id = ?",
        {p.title, p.slug, p.category, p.image, p.link, p.description, p.content, p.isHot, p.isActive, updatedAt,
         id}));
}

core::Result<bool> NewsStore::removePost(int64_t id) {
    return db::changedAny(db_.run("DELETE FROM news_posts WHERE id = ?", {id}));
}

core::Result<db::Rows> NewsStore::banners(bool activeOnly) {
    // Banners with equal sort_order fall back to id, which keeps their order the same from one
    // read to the next.
    return db_.query(std::string(kSelectBanners) + (activeOnly ? "WHERE is_active = 1 " : "") +
                     "ORDER BY sort_order, id");
}

core::Result<std::optional<db::Row>> NewsStore::banner(int64_t id) {
    return db_.one(std::string(kSelectBanners) + "WHERE id = ?", {id});
}

core::Result<int64_t> NewsStore::createBanner(const BannerFields& b, int64_t createdAt) {
    return db::insertReturningId(
        db_, "INSERT INTO banners(title, image, link, sort_order, is_active, created_at) VALUES (?, ?, ?, ?, ?, ?)",
        {b.title, b.image, b.link, b.sortOrder, b.isActive, createdAt});
}

core::Status NewsStore::updateBanner(int64_t id, const BannerFields& b) {
    // As with posts, all of b replaces the stored values, so a field left at its default is
    // written too.
    return db::succeeded(
        db_.run("UPDATE banners SET title = ?, image = ?, link = ?, sort_order = ?, is_active = ? WHERE id = ?",
                {b.title, b.image, b.link, b.sortOrder, b.isActive, id}));
}

core::Result<bool> NewsStore::removeBanner(int64_t id) {
    return db::changedAny(db_.run("DELETE FROM banners WHERE id = ?", {id}));
}

}  // namespace news
