// The launcher keeping a large game file current from a real tavrin-portal:
// the portal writes list.pak and list.pak.blocks for its update folder and
// serves byte ranges from /uploads/; the check finds the stale file and the
// apply builds it from the player's copy plus the changed ranges.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <thread>

#include "core/testing/counting_http_client.h"
#include "game/testing/game_rig.h"
#include "game/update_apply.h"
#include "game/update_check.h"
#include "integration/testing/operations.h"
#include "manifest/block_index.h"
#include "server/app/portal_server.h"

namespace {

using integration::testing::randomBytes;
using testing_support::readFile;
using testing_support::writeFile;

constexpr const char* kAdminPassword = "mat-khau-quan-tri";

// A portal on a free loopback port over its own data folder.
class Portal {
public:
    Portal() {
        portal::PortalOptions o;
        o.port = 0;
        o.dataDir = dir_.path();
        o.fastPasswordHash = true;
        o.adminPassword = kAdminPassword;
        o.playerPassword = "nguoi-choi";
        auto created = portal::PortalServer::create(std::move(o));
        if (!created) throw std::runtime_error(created.error().text());
        server_ = std::move(*created);
        auto bound = server_->bind();
        if (!bound) throw std::runtime_error(bound.error().text());
        port_ = *bound;
        thread_ = std::thread([this] { server_->run(); });
    }
    ~Portal() {
        server_->stop();
        thread_.join();
    }
    const std::filesystem::path& dataDir() const { return dir_.path(); }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Creates the manifest of an uploads folder the way the console does.
    void createManifest(const std::string& sourceDir) {
        httplib::Client c("127.0.0.1", port_);
        auto login = c.Post("/api/admin/login", core::dumpJson({{"username", "admin"}, {"password", kAdminPassword}}),
                            "application/json");
        ASSERT_TRUE(login && login->status == 200) << (login ? login->body : "no answer");
        std::string token = (*core::parseJson(login->body))["token"];
        auto made = c.Post("/api/admin/update-manifest/create", {{"Authorization", "Bearer " + token}},
                           core::dumpJson({{"sourceDir", sourceDir}}), "application/json");
        ASSERT_TRUE(made && made->status == 200) << (made ? made->body : "no answer");
    }

private:
    testing_support::TempDir dir_{"tavrin-portal-delta-"};
    std::unique_ptr<portal::PortalServer> server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(PortalBlockUpdate, ALargeFileTravelsAsItsChangedBlocks) {
    const std::string oldData = randomBytes(game::kBlockIndexMinFileSize + (200 << 10), 31);
    std::string newData = oldData;
    newData.insert(1 << 20, randomBytes(64 << 10, 32));              // shifts the rest
    newData.replace(5 << 20, 64 << 10, randomBytes(64 << 10, 33));   // overwritten in place
    newData += randomBytes(32 << 10, 34);                            // appended

    Portal portal;
    const auto folder = portal.dataDir() / "uploads" / "ban-lon";
    writeFile(folder / "data" / "world.pak", newData);
    writeFile(folder / "game.exe", "same launcher binary");
    portal.createManifest("./uploads/ban-lon");
    ASSERT_TRUE(std::filesystem::exists(folder / "list.pak.blocks"));

    game::testing::GameRig rig;
    writeFile(rig.gameDir() / "data" / "world.pak", oldData);
    writeFile(rig.gameDir() / "game.exe", "same launcher binary");
    testing_support::CountingHttpClient counting(rig.app.http());
    rig.env.http = &counting;
    rig.configure([&](launcher::AppConfig& c) {
        c.GameUpdateHost = portal.origin() + "/uploads/ban-lon";
        c.GameUpdateHashFiles = "data/world.pak\ngame.exe\n";  // the files the check compares by content
    });

    core::Json check = core::parseJson(game::checkUpdates(rig.env)).value();
    ASSERT_EQ(check["updates"].size(), 1u) << check.dump();
    EXPECT_EQ(check["updates"][0]["relPath"], "data/world.pak");

    counting.reset();
    auto applied = game::applyUpdates(rig.env, check["updates"]);
    ASSERT_TRUE(applied) << applied.error().text();
    EXPECT_EQ((*applied)["updated"], 1) << applied->dump();
    EXPECT_TRUE(readFile(rig.gameDir() / "data" / "world.pak") == newData) << "the file is not the new version";
    EXPECT_TRUE(std::filesystem::is_empty(rig.stagingDir()));
    // The index and the blocks the three changes touched, not the file.
    EXPECT_LT(counting.received(), static_cast<int64_t>(newData.size() / 10)) << counting.received();
}

}  // namespace
