// Console banners: GET/POST /admin/news-banners, PATCH/DELETE /admin/news-banners/<id>.
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/http/fields.h"
#include "server/news/news_records.h"

namespace portal {

namespace {

// An unset member means the request gave no value for it: create puts a default there, update
// keeps what is stored.
struct BannerForm {
    std::optional<std::string> title, image, link;
    std::optional<int64_t> sortOrder;
    std::optional<bool> isActive;
};

// Returns a reply when the body is refused and nothing when it may be used, so callers write `if
// (auto bad = ...) return *bad`.
std::optional<Reply> readForm(const core::Json& body, BannerForm& f) {
    Fields in(body);
    f.title = in.text("Title", false, 300);
    f.image = in.text("Image", false, 2000);
    f.link = in.text("Link", false, 2000);
    f.sortOrder = in.integer("SortOrder", false, -1000000, 1000000);
    f.isActive = in.flag("IsActive");
    // The reads above are not checked one by one; a single test after the last covers them all,
    // and the reply names the first bad field.
    if (!in.ok()) return invalidField(in.firstBad());
    return std::nullopt;
}

Reply list(Services& s) {
    auto rows = s.news.banners(false);
    if (!rows) return serverError();
    core::Json items = core::Json::array();
    for (const auto& r : *rows) items.push_back(news::bannerJson(r));
    return ok({{"list", items}});
}

Reply create(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    BannerForm f;
    if (auto bad = readForm(*body, f)) return *bad;
    // The image is required here and not in readForm, because update shares that function and may
    // leave the image out. The `*f.image` below relies on this check.
    if (core::isBlank(f.image.value_or(""))) return fail(400, "Vui lòng nhập URL hình ảnh");
    // The values go by position: title, image, link, sort order, active. A new banner defaults to
    // sort order 0 and active.
    auto created = s.news.createBanner({core::trim(f.title.value_or("")), core::trim(*f.image),
                                        core::trim(f.link.value_or("")), f.sortOrder.value_or(0),
                                        int64_t(f.isActive.value_or(true))},
                                       s.now());
    if (!created) return serverError();
    int64_t id = *created;
    s.log.record(c.actor(), "create_banner", "Tạo banner #" + std::to_string(id), c.address());
    // The row is read back so that the reply shows what was stored, including the creation time.
    auto row = s.news.banner(id);
    if (!row || !*row) return serverError();
    return ok({{"message", "Đã tạo banner"}, {"item", news::bannerJson(**row)}});
}

Reply update(Services& s, Ctx& c) {
    // The route takes any text without a slash as the id, so one that is not a number is answered
    // as a missing banner, not as a bad request.
    auto id = parseInteger(c.param(1));
    if (!id) return notFound("banner");
    auto body = c.json();
    if (!body) return badJson();
    BannerForm f;
    if (auto bad = readForm(*body, f)) return *bad;
    // Two levels of result: the outer one fails when the query does (500), the inner one is empty
    // when no such row exists (404).
    auto cur = s.news.banner(*id);
    if (!cur) return serverError();
    if (!*cur) return notFound("banner");
    const db::Row& old = **cur;
    // A set result here means an error. The full row is written each time, so a body with just
    // SortOrder 5 sends the other four values back as stored. IsActive is tested for presence, not
    // truth; otherwise a sent false would be taken for a missing value.
    if (s.news.updateBanner(*id, {f.title ? core::trim(*f.title) : old.text("title"),
                                  f.image ? core::trim(*f.image) : old.text("image"),
                                  f.link ? core::trim(*f.link) : old.text("link"),
                                  f.sortOrder.value_or(old.integer("sort_order")),
                                  f.isActive ? int64_t(*f.isActive) : old.integer("is_active")}))
        return serverError();
    s.log.record(c.actor(), "update_banner", "Sửa banner #" + std::to_string(*id), c.address());
    auto row = s.news.banner(*id);
    if (!row || !*row) return serverError();
    return ok({{"message", "Đã cập nhật banner"}, {"item", news::bannerJson(**row)}});
}

Reply remove(Services& s, Ctx& c) {
    auto id = parseInteger(c.param(1));
    if (!id) return notFound("banner");
    auto r = s.news.removeBanner(*id);
    if (!r) return serverError();
    // Nothing was deleted, so the request gets 404 and no log entry is made.
    if (!*r) return notFound("banner");
    s.log.record(c.actor(), "delete_banner", "Xoá banner #" + std::to_string(*id), c.address());
    return ok({{"message", "Đã xoá"}});
}

}  // namespace

// The handlers hold `s` by reference, so the services must outlive the router. The pattern
// captures one path segment, which update and remove read as parameter 1.
void registerAdminBannerRoutes(Router& r, Services& s) {
    r.get("/admin/news-banners", Access::Admin, [&s](Ctx&) { return list(s); });
    r.post("/admin/news-banners", Access::Admin, [&s](Ctx& c) { return create(s, c); });
    r.patch("/admin/news-banners/([^/]+)", Access::Admin, [&s](Ctx& c) { return update(s, c); });
    r.del("/admin/news-banners/([^/]+)", Access::Admin, [&s](Ctx& c) { return remove(s, c); });
}

}  // namespace portal
