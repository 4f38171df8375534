#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/temp_dir.h"
#include "server/app/portal_server.h"
#include "server/testing/portal_fixture.h"

namespace portal::test {

class DemoWorldTest : public PortalFixture {
    void configure(PortalOptions& o) override {
        clientDir = testing_support::makeUniqueTempDir("tavrin-demo-client-");
        std::ofstream(clientDir / "game.exe", std::ios::binary) << "#!/bin/sh\necho demo\n";
        o.demoClientDir = clientDir;
    }
    void TearDown() override {
        PortalFixture::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(clientDir, ec);
    }

protected:
    std::filesystem::path clientDir;
};

TEST_F(DemoWorldTest, ContentInEveryCategoryAndBanners) {
    std::set<std::string> categories;
    auto posts = body(get("/api/news/latest?limit=50"))["posts"];
    for (auto& p : posts) categories.insert(p["Category"]);
    EXPECT_EQ(categories, (std::set<std::string>{"tin-tuc", "su-kien", "tinh-nang", "huong-dan", "cong-dong"}));
    auto banners = body(get("/api/news/banners"))["banners"];
    ASSERT_EQ(banners.size(), 3u);
    std::string image = banners[0]["Image"];
    EXPECT_EQ(get(image)->status, 200);
    auto settings = body(get("/api/web-setting"))["settings"];
    EXPECT_EQ(settings["registration_enabled"], "true");
    auto cfg = body(get("/api/payment/config"));
    EXPECT_EQ(cfg["cards"].size(), 3u);
    EXPECT_EQ(cfg["banks"].size(), 1u);
}

TEST_F(DemoWorldTest, PublishesTheDemoClient) {
    auto cfg = body(get("/api/app-config"))["config"];
    std::string origin = "http://127.0.0.1:0";  // the fixture starts on port 0; the seed uses the configured port
    EXPECT_EQ(cfg["gameDownloadUrl"], origin + "/uploads/client/tavrin-demo-client.zip");
    EXPECT_EQ(cfg["gameUpdateHost"], origin + "/uploads/update");
    auto zip = get("/uploads/client/tavrin-demo-client.zip");
    ASSERT_EQ(zip->status, 200);
    EXPECT_EQ(zip->body.substr(0, 2), "PK");
    EXPECT_EQ(get("/uploads/update/game.exe")->body, "#!/bin/sh\necho demo\n");
#if TAVRIN_HAVE_MANIFEST_WRITER
    auto pak = get("/uploads/update/list.pak");
    EXPECT_EQ(pak->status, 200);
    EXPECT_NE(pak->body.find("game.exe|"), std::string::npos);
#endif
}

}  // namespace portal::test

namespace portal::test {

// Instances started together on one new database: one of them creates the
// demo world (and prints its passwords); the others start on it as on any
// later start.
TEST(DemoWorldStart, InstancesStartingTogetherCreateTheWorldOnce) {
    testing_support::TempDir dir;
    const int instances = 3;
    std::vector<std::string> notices(instances), errors(instances);
    std::vector<std::thread> threads;
    for (int i = 0; i < instances; ++i)
        threads.emplace_back([&, i] {
            auto server = PortalServer::create(testPortalOptions(dir / "data"));
            if (server)
                notices[i] = (*server)->firstStartNotice();
            else
                errors[i] = server.error().text();
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(errors, std::vector<std::string>(instances));
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(), [](const std::string& n) { return !n.empty(); }), 1);
    auto server = PortalServer::create(testPortalOptions(dir / "data"));
    ASSERT_TRUE(server.ok()) << server.error().text();
    EXPECT_EQ(*(server->get()->services().admins.count()), 1);
}

}  // namespace portal::test
