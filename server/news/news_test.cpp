/*
 * Tests the news feature from plain helper functions up to HTTP requests. The first two tests call
 * slugify and isPublicAddress directly with tables of cases. The others work through a portal
 * fixture: they log in as admin, send posts, banners or images to the admin routes, and check the
 * replies or read the result back. Fetching an image by link is tested under two configurations:
 * the default one, which refuses loopback addresses, and one that allows private addresses but has
 * a small size cap.
 */
#include <httplib.h>

#include <thread>

#include "core/testing/loopback_server.h"
#include "server/media/address_filter.h"
#include "server/news/slug.h"
#include "server/testing/portal_fixture.h"

namespace portal::test {

using NewsTest = PortalFixture;

// 72 bytes: an 8-byte signature and 64 filler bytes. The upload code tells the type from the
// content, so the signature is enough and no real picture is needed.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x');

// The cases cover đ and stacked accents, runs of spaces and dashes that shrink to one dash, a dot
// between digits, and a title with nothing usable, which gives an empty slug.
TEST(NewsSlug, FoldsVietnameseTitles) {
    struct {
        const char* title;
        const char* slug;
    } cases[] = {{"Đại hội Lưu Vân mùa Thu!", "dai-hoi-luu-van-mua-thu"},
                 {"  Hướng dẫn -- tân thủ  ", "huong-dan-tan-thu"},
                 {"Phiên bản 2.0", "phien-ban-2-0"},
                 {"???", ""}};
    for (const auto& c : cases) EXPECT_EQ(news::slugify(c.title), c.slug) << c.title;
}

TEST(MediaAddressFilter, OnlyPublicUnicastPasses) {
    struct {
        const char* ip;
        bool pub;
    } cases[] = {{"8.8.8.8", true},       {"127.0.0.1", false},    {"10.1.2.3", false},
                 {"172.16.0.1", false},   {"172.32.0.1", true},    {"192.168.1.1", false},
                 {"169.254.169.254", false}, {"100.64.0.1", false}, {"0.0.0.0", false},
                 {"::1", false},          {"::", false},           {"fe80::1%eth0", false},
                 {"fd00::1", false},      {"::ffff:127.0.0.1", false}, {"::ffff:8.8.8.8", true},
                 {"2606:4700::1111", true}, {"not-an-ip", false},  {"1.2.3", false}};
    for (const auto& c : cases) EXPECT_EQ(media::isPublicAddress(c.ip), c.pub) << c.ip;
}

TEST_F(NewsTest, PostLifecycleAndPublicFeeds) {
    std::string admin = loginAdmin();
    // No Slug is sent, so the one checked below has to come from the title. IsHot goes as text and
    // IsActive as a number, and both forms must be accepted.
    auto created = send("POST", "/api/admin/news-posts",
                        {{"Title", "Khai mở Thiên Sơn Cốc"}, {"Category", "su-kien"}, {"Content", "<p>Đã mở</p>"},
                         {"IsHot", "1"}, {"IsActive", 1}},
                        admin);
    ASSERT_EQ(created->status, 200) << created->body;
    auto post = body(created)["post"];
    EXPECT_EQ(post["Slug"], "khai-mo-thien-son-coc");
    int64_t id = post["ID"];

    auto feed = body(get("/api/news/category/su-kien?limit=5"));
    ASSERT_FALSE(feed["posts"].empty());
    // The feed is newest first, so the post just created must lead it.
    EXPECT_EQ(feed["posts"][0]["ID"], id);
    EXPECT_EQ(feed["posts"][0]["IsHot"], 1);
    EXPECT_FALSE(feed["posts"][0].contains("Content"));

    auto detail = body(get("/api/news/detail?slug=khai-mo-thien-son-coc"));
    EXPECT_EQ(detail["post"]["Content"], "<p>Đã mở</p>");

    EXPECT_EQ(send("PATCH", "/api/admin/news-posts/" + std::to_string(id), {{"IsActive", "0"}}, admin)->status, 200);
    // The post is now inactive, not deleted: public detail answers 404, yet the admin DELETE below
    // still finds it.
    EXPECT_EQ(get("/api/news/detail?id=" + std::to_string(id))->status, 404);
    EXPECT_EQ(send("POST", "/api/admin/news-posts", {{"Title", "X"}, {"Category", "khac"}}, admin)->status, 400);
    EXPECT_EQ(send("DELETE", "/api/admin/news-posts/" + std::to_string(id), {}, admin)->status, 200);
    // The second delete finds no row, which must show as 404 and not as another success.
    EXPECT_EQ(send("DELETE", "/api/admin/news-posts/" + std::to_string(id), {}, admin)->status, 404);
}

// SortOrder is sent as the text "5" and must come back as the number 5.
TEST_F(NewsTest, BannersTakeNumbersAsText) {
    std::string admin = loginAdmin();
    auto r = send("POST", "/api/admin/news-banners",
                  {{"Title", "Đua top"}, {"Image", "/uploads/news/a.png"}, {"SortOrder", "5"}, {"IsActive", 1}}, admin);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(body(r)["item"]["SortOrder"], 5);
    auto list = body(get("/api/admin/news-banners", admin))["list"];
    EXPECT_FALSE(list.empty());
    EXPECT_EQ(send("POST", "/api/admin/news-banners", {{"Image", "a.png"}, {"SortOrder", "năm"}}, admin)->status, 400);
}

TEST_F(NewsTest, ImageUploadIsServedUnderUploads) {
    std::string admin = loginAdmin();
    auto c = client();
    httplib::MultipartFormDataItems items{{"file", kPng, "anh.png", "image/png"}};
    auto r = c.Post("/api/admin/news-post-images", auth(admin), items);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    std::string url = body(r)["url"];
    EXPECT_EQ(body(r)["file"]["URL"], url);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    ASSERT_EQ(url.rfind("/uploads/news/", 0), 0u);
    auto served = c.Get(url.c_str());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, kPng);
    EXPECT_EQ(served->get_header_value("X-Content-Type-Options"), "nosniff");

    // The content has none of the accepted image signatures, so the reply is 415.
    httplib::MultipartFormDataItems notImage{{"file", "<svg onload=alert(1)>", "x.svg", "image/svg+xml"}};
    EXPECT_EQ(c.Post("/api/admin/news-post-images", auth(admin), notImage)->status, 415);
    // The same valid image with a player's login gets 403, which shows that being logged in is not
    // enough.
    EXPECT_EQ(c.Post("/api/admin/news-post-images", auth(loginPlayer()), items)->status, 403);
}

TEST_F(NewsTest, FetchByLinkRefusesLoopbackByDefault) {
    std::string admin = loginAdmin();
    auto r = send("POST", "/api/admin/news-post-images/link",
                  {{"url", "http://127.0.0.1:" + std::to_string(port) + "/x.png"}}, admin);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(body(r)["success"], false);
    auto ftp = send("POST", "/api/admin/news-post-images/link", {{"url", "ftp://example.com/a.png"}}, admin);
    EXPECT_EQ(body(ftp)["message"], "Chỉ hỗ trợ link ảnh http hoặc https");
}

// The image host in this test listens on loopback, so private fetches have to be allowed. The
// 1024-byte cap lies between the 72 bytes of kPng and the 4168 bytes (72 + 4096) served as
// /lon.png.
class PrivateFetchTest : public PortalFixture {
    void configure(PortalOptions& o) override {
        o.allowPrivateFetch = true;
        o.maxImageBytes = 1024;
    }
};

TEST_F(PrivateFetchTest, FetchByLinkStoresImageWithCapAndRedirect) {
    testing_support::LoopbackServer imageHost;
    httplib::Server& images = imageHost.server;
    images.Get("/anh.png", [](const httplib::Request&, httplib::Response& res) { res.set_content(kPng, "image/png"); });
    images.Get("/chuyen", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/anh.png"); });
    images.Get("/lon.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kPng + std::string(4096, 'y'), "image/png");
    });

    std::string admin = loginAdmin();
    std::string base = imageHost.base();
    // /chuyen only redirects to /anh.png, so the fetch must follow the redirect and store the
    // final bytes.
    auto r = send("POST", "/api/admin/news-post-images/link", {{"url", base + "/chuyen"}}, admin);
    ASSERT_EQ(r->status, 200) << r->body;
    std::string url = body(r)["url"];
    EXPECT_EQ(get(url)->body, kPng);
    auto big = send("POST", "/api/admin/news-post-images/link", {{"url", base + "/lon.png"}}, admin);
    // The cap stops the fetch itself, and fetch errors answer 400. A direct upload over the cap
    // would get 413 from store.
    EXPECT_EQ(big->status, 400);
}

}  // namespace portal::test
