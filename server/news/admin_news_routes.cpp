// Console news posts: GET/POST /admin/news-posts, PATCH/DELETE /admin/news-posts/<id>.
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/http/fields.h"
#include "server/news/news_records.h"
#include "server/news/slug.h"

namespace portal {

namespace {

// Unset and empty differ here: on update an unset member keeps the stored value, while an empty
// slug asks for a new one and an empty category for the default.
struct PostForm {
    std::optional<std::string> title, slug, category, image, link, description, content;
    std::optional<bool> isHot, isActive;
};

// Reads, checks and normalises the body for both create and update; `creating` makes the title
// required. A returned reply means refusal. The form holds the cleaned title, category, slug and
// link, so callers need not trim them again.
std::optional<Reply> readForm(const core::Json& body, bool creating, PostForm& f) {
    Fields in(body);
    f.title = in.text("Title", creating, 300);
    f.slug = in.text("Slug", false, 200);
    f.category = in.text("Category", false, 40);
    f.image = in.text("Image", false, 2000);
    f.link = in.text("Link", false, 2000);
    f.description = in.text("Description", false, 2000);
    f.content = in.text("Content", false, 500000);
    f.isHot = in.flag("IsHot");
    f.isActive = in.flag("IsActive");
    if (!in.ok()) return invalidField(in.firstBad());
    if (f.title) {
        f.title = core::trim(*f.title);
        // A title of spaces alone passes the length check above but is refused here, on update as
        // well.
        if (f.title->empty()) return fail(400, "Vui lòng nhập tiêu đề");
    }
    if (f.category) {
        f.category = core::trim(*f.category);
        // A blank category turns into the default before the check, so sending one on update
        // resets the post's category.
        if (f.category->empty()) f.category = "tin-tuc";
        if (!news::validCategory(*f.category)) return invalidField("Category");
    }
    if (f.slug) {
        // Cleaned before it is checked, so " Tin-Moi " is accepted as "tin-moi". An empty slug
        // passes, since pickSlug then builds one from the title.
        f.slug = core::toLower(core::trim(*f.slug));
        if (!f.slug->empty() && !news::validSlug(*f.slug)) return fail(400, "Slug chỉ gồm a-z, 0-9 và dấu -");
    }
    if (f.link) {
        std::string l = core::trim(*f.link);
        std::string lower = core::toLower(l);
        if (!l.empty() && l != "#" && !core::startsWith(lower, "http://") && !core::startsWith(lower, "https://") &&
            !core::startsWith(l, "/"))
            return invalidField("Link");
        f.link = l;
    }
    return std::nullopt;
}

// A slug free for post `selfId` (0 when creating): the given one must be
// free; an empty one is made from the title with a numeric suffix if needed.
core::Result<std::optional<std::string>> pickSlug(Services& s, const std::string& wanted, const std::string& title,
                                                  int64_t selfId) {
    // Passing selfId lets a post be saved again under the slug it already has.
    auto taken = [&](const std::string& slug) { return s.news.slugTaken(slug, selfId); };
    if (!wanted.empty()) {
        auto t = taken(wanted);
        if (!t) return t.error();
        // Three outcomes reach the caller: an error when the query failed, an empty optional when
        // the wanted slug is in use, or the slug itself. A slug chosen by hand is never altered
        // with a suffix.
        return *t ? std::nullopt : std::optional<std::string>(wanted);
    }
    std::string base = news::slugify(title);
    // Stands in when the title leaves nothing to build a slug from.
    if (base.empty()) base = "bai-viet";
    // The bare slug is tried first, then suffixes from 2 to 999: if "su-kien" is taken,
    // "su-kien-2" comes next. Each try costs one query, and the first free slug ends the loop.
    for (int n = 1; n < 1000; ++n) {
        std::string slug = n == 1 ? base : base + "-" + std::to_string(n);
        auto t = taken(slug);
        if (!t) return t.error();
        if (!*t) return std::optional<std::string>(slug);
    }
    // After 999 taken slugs the current time becomes the suffix, which bounds the search.
    return std::optional<std::string>(base + "-" + std::to_string(s.now()));
}

Reply list(Services& s) {
    auto rows = s.news.allPosts();
    if (!rows) return serverError();
    core::Json posts = core::Json::array();
    // `true` puts the full content of each post into the list.
    for (const auto& r : *rows) posts.push_back(news::postJson(r, true));
    return ok({{"posts", posts}, {"total", posts.size()}});
}

Reply create(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    PostForm f;
    if (auto bad = readForm(*body, true, f)) return *bad;
    // The title can be dereferenced because readForm was told to require it. Id 0 stands for a
    // post that does not exist yet.
    auto slug = pickSlug(s, f.slug.value_or(""), *f.title, 0);
    if (!slug) return serverError();
    // Empty here means that a slug given by hand is in use; slugs made from the title do not end
    // this way.
    if (!*slug) return fail(409, "Slug đã tồn tại");
    auto created = s.news.createPost({*f.title, **slug, f.category.value_or("tin-tuc"), f.image.value_or(""),
                                      f.link.value_or(""), f.description.value_or(""), f.content.value_or(""),
                                      int64_t(f.isHot.value_or(false)), int64_t(f.isActive.value_or(true))},
                                     s.now(), s.now());
    if (!created) return serverError();
    int64_t id = *created;
    // Logged after the insert, as the entry needs the new id and a failed insert must leave no
    // record of a created post.
    s.log.record(c.actor(), "create_post", "Tạo bài viết #" + std::to_string(id) + ": " + *f.title, c.address());
    auto row = s.news.post(id);
    if (!row || !*row) return serverError();
    return ok({{"message", "Đã tạo bài viết"}, {"post", news::postJson(**row, true)}});
}

// Works as a partial update: the stored post is loaded, the sent fields are laid over it and the
// whole row is written back.
Reply update(Services& s, Ctx& c) {
    auto id = parseInteger(c.param(1));
    if (!id) return notFound("bài viết");
    auto body = c.json();
    if (!body) return badJson();
    PostForm f;
    if (auto bad = readForm(*body, false, f)) return *bad;
    auto cur = s.news.post(*id);
    if (!cur) return serverError();
    if (!*cur) return notFound("bài viết");
    const db::Row& old = **cur;
    std::string title = f.title.value_or(old.text("title"));
    // Without a slug in the body the stored one is kept, so changing the title alone does not
    // change the slug. A slug sent empty goes on as empty, and pickSlug makes a new one from the
    // title in force after this update.
    std::string wanted = f.slug.has_value() ? *f.slug : old.text("slug");
    auto slug = pickSlug(s, wanted, title, *id);
    if (!slug) return serverError();
    if (!*slug) return fail(409, "Slug đã tồn tại");
    // A set result is an error. The two flags are tested for presence, so a sent false is stored
    // as 0 and not replaced by the old value.
    if (s.news.updatePost(*id,
                          {title, **slug, f.category.value_or(old.text("category")), f.image.value_or(old.text("image")),
                           f.link.value_or(old.text("link")), f.description.value_or(old.text("description")),
                           f.content.value_or(old.text("content")), f.isHot ? int64_t(*f.isHot) : old.integer("is_hot"),
                           f.isActive ? int64_t(*f.isActive) : old.integer("is_active")},
                          s.now()))
        return serverError();
    s.log.record(c.actor(), "update_post", "Sửa bài viết #" + std::to_string(*id), c.address());
    auto row = s.news.post(*id);
    if (!row || !*row) return serverError();
    return ok({{"message", "Đã cập nhật bài viết"}, {"post", news::postJson(**row, true)}});
}

Reply remove(Services& s, Ctx& c) {
    auto id = parseInteger(c.param(1));
    if (!id) return notFound("bài viết");
    auto r = s.news.removePost(*id);
    if (!r) return serverError();
    // The query worked but found no post to delete, so the answer is 404 and nothing is logged.
    if (!*r) return notFound("bài viết");
    s.log.record(c.actor(), "delete_post", "Xoá bài viết #" + std::to_string(*id), c.address());
    return ok({{"message", "Đã xoá"}});
}

}  // namespace

// The handlers capture the services by reference, so these must live as long as the router does.
// All four routes ask for admin access.
void registerAdminNewsRoutes(Router& r, Services& s) {
    r.get("/admin/news-posts", Access::Admin, [&s](Ctx&) { return list(s); });
    r.post("/admin/news-posts", Access::Admin, [&s](Ctx& c) { return create(s, c); });
    r.patch("/admin/news-posts/([^/]+)", Access::Admin, [&s](Ctx& c) { return update(s, c); });
    r.del("/admin/news-posts/([^/]+)", Access::Admin, [&s](Ctx& c) { return remove(s, c); });
}

}  // namespace portal
