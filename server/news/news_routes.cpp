// Public news: GET /news/latest, /news/category/<slug>, /news/banners, /news/detail.
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/http/fields.h"
#include "server/http/paging.h"
#include "server/news/news_records.h"

namespace portal {

namespace {


// Shared by the latest and category routes. Content is left out of each post here; the detail
// route is the one that sends it.
Reply postList(Services& s, const db::Rows& rows) {
    core::Json posts = core::Json::array();
    for (const auto& r : rows) posts.push_back(news::postJson(r, false));
    (void)s;
    return ok({{"posts", posts}});
}

Reply latest(Services& s, Ctx& c) {
    Paging pg;
    // readPaging hands back a finished reply when the paging values are bad, and that reply is
    // returned as it stands. Otherwise pg is filled in and ready to use.
    if (auto bad = readPaging(c, pg, 100)) return *bad;
    auto rows = s.news.published("", pg.limit);
    if (!rows) return serverError();
    return postList(s, *rows);
}

Reply byCategory(Services& s, Ctx& c) {
    std::string category = c.param(1);
    Paging pg;
    if (auto bad = readPaging(c, pg, 100)) return *bad;
    // An unknown category answers 200 with an empty list and runs no query. Paging is read first,
    // so bad paging is refused even then.
    if (!news::validCategory(category)) return ok({{"posts", core::Json::array()}});
    auto rows = s.news.published(category, pg.limit);
    if (!rows) return serverError();
    return postList(s, *rows);
}

Reply banners(Services& s) {
    auto rows = s.news.banners(true);
    if (!rows) return serverError();
    core::Json list = core::Json::array();
    for (const auto& r : *rows) list.push_back(news::bannerJson(r));
    return ok({{"banners", list}});
}

Reply detail(Services& s, Ctx& c) {
    std::string id = core::trim(c.query("id").value_or(""));
    std::string slug = core::trim(c.query("slug").value_or(""));
    // Starts as a successful lookup that found nothing; the branches below overwrite it or return.
    // When both parameters are given, id wins and slug is ignored.
    core::Result<std::optional<db::Row>> row = std::optional<db::Row>();
    if (!id.empty()) {
        auto n = parseInteger(id);
        if (!n) return invalidField("id");
        row = s.news.publishedById(*n);
    } else if (!slug.empty()) {
        row = s.news.publishedBySlug(slug);
    } else {
        return fail(400, "Thiếu mã bài viết");
    }
    // Two layers are unwrapped here: a failed query is a server error, while a query that worked
    // but matched no published post is a 404. An inactive post therefore looks the same as a
    // missing one.
    if (!row) return serverError();
    if (!*row) return fail(404, "Không tìm thấy bài viết");
    return ok({{"post", news::postJson(**row, true)}});
}

}  // namespace

void registerNewsRoutes(Router& r, Services& s) {
    // The handlers capture s by reference, so the Services object must outlive the router.
    r.get("/news/latest", Access::Public, [&s](Ctx& c) { return latest(s, c); });
    r.get("/news/category/([^/]+)", Access::Public, [&s](Ctx& c) { return byCategory(s, c); });
    r.get("/news/banners", Access::Public, [&s](Ctx&) { return banners(s); });
    r.get("/news/detail", Access::Public, [&s](Ctx& c) { return detail(s, c); });
}

}  // namespace portal
