#include <filesystem>
#include <fstream>

#include "core/base64.h"
#include "core/sha256.h"
#include "core/testing/temp_dir.h"
#include "manifest/block_index.h"
#include "manifest/testing/test_update_key.h"
#include "manifest/update_signature.h"
#include "server/testing/portal_fixture.h"

namespace portal::test {

using UpdateTest = PortalFixture;

TEST_F(UpdateTest, SelfUpdateCheckAndDownload) {
    auto none = body(get("/api/client-update/check"));
    EXPECT_EQ(none["success"], true);
    EXPECT_EQ(none["exists"], false);

    std::filesystem::create_directories(dataDir / "client-update");
    std::ofstream(dataDir / "client-update" / "Tavrin.exe", std::ios::binary) << "launcher-moi";
    auto found = body(get("/api/client-update/check"));
    EXPECT_EQ(found["exists"], true);
    EXPECT_EQ(found["fileName"], "Tavrin.exe");
    EXPECT_EQ(found["size"], 12);
    EXPECT_EQ(std::string(found["hash"]).size(), 64u);
    EXPECT_EQ(found["downloadUrl"], "http://127.0.0.1:" + std::to_string(port) + "/api/client-update/download");
    auto file = get("/api/client-update/download?t=123");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body, "launcher-moi");
}

TEST_F(UpdateTest, ManifestPathsStayInsideUploads) {
    std::string admin = loginAdmin();
    auto cfg = body(get("/api/admin/update-manifest/config", admin));
    EXPECT_EQ(cfg["config"]["sourceDir"], "./uploads/update");
    EXPECT_EQ(cfg["config"]["outputFile"], "./uploads/update/list.pak");
    EXPECT_EQ(send("PUT", "/api/admin/update-manifest/config", {{"sourceDir", "/etc"}, {"outputFile", "x/list.pak"}},
                   admin)->status,
              400);
    EXPECT_EQ(send("PUT", "/api/admin/update-manifest/config",
                   {{"sourceDir", "./uploads/../../"}, {"outputFile", "./uploads/update/list.pak"}}, admin)->status,
              400);
    auto saved = send("PUT", "/api/admin/update-manifest/config",
                      {{"sourceDir", "\"./uploads/ban-va\""}, {"outputFile", "./uploads/ban-va/list.pak"}}, admin);
    EXPECT_EQ(saved->status, 200) << saved->body;
}

TEST_F(UpdateTest, ManifestCreationAnswersPublicUrl) {
    std::string admin = loginAdmin();
    auto dir = dataDir / "uploads" / "ban-va";
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "game.exe") << "abc";
    std::ofstream(dir / "data" / "a.txt") << "";
    auto r = send("POST", "/api/admin/update-manifest/create",
                  {{"sourceDir", "./uploads/ban-va"}, {"outputFile", "./uploads/ban-va/list.pak"}}, admin);
#if TAVRIN_HAVE_MANIFEST_WRITER
    ASSERT_EQ(r->status, 200) << r->body;
    auto j = body(r);
    EXPECT_EQ(j["publicURL"], "/uploads/ban-va/list.pak");
    EXPECT_EQ(j["files"], 2);
    EXPECT_EQ(j["totalBytes"], 3);
    EXPECT_EQ(j["entries"][0]["RelPath"], "data/a.txt");
    auto pak = get("/uploads/ban-va/list.pak");
    EXPECT_EQ(pak->status, 200);
    EXPECT_NE(pak->body.find("game.exe|"), std::string::npos);
#else
    EXPECT_EQ(r->status, 501);
    EXPECT_EQ(body(r)["success"], false);
#endif
}

#if TAVRIN_HAVE_MANIFEST_WRITER
// The server-made manifest gets its block index beside it; neither the index
// nor list.pak is ever listed, on the first run or on a rescan.
TEST_F(UpdateTest, ManifestCreationWritesTheBlockIndexBesideIt) {
    std::string admin = loginAdmin();
    auto dir = dataDir / "uploads" / "ban-lon";
    std::string big(game::kBlockIndexMinFileSize + 12345, '\0');
    uint32_t x = 1;
    for (char& c : big) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    testing_support::writeFile(dir / "data" / "world.pak", big);
    testing_support::writeFile(dir / "game.exe", "abc");
    testing_support::writeFile(dir / "data" / "small.pak", std::string(4096, 's'));

    auto create = [&] {
        auto r = send("POST", "/api/admin/update-manifest/create", {{"sourceDir", "./uploads/ban-lon"}}, admin);
        EXPECT_EQ(r->status, 200) << r->body;
        return body(r);
    };
    auto first = create();
    EXPECT_EQ(first["files"], 3);
    auto pak = get("/uploads/ban-lon/list.pak");
    ASSERT_EQ(pak->status, 200);
    EXPECT_EQ(pak->body.find("list.pak.blocks"), std::string::npos);
    auto served = get("/uploads/ban-lon/list.pak.blocks");
    ASSERT_EQ(served->status, 200);
    EXPECT_LT(served->body.size(), big.size() / 100);
    auto index = game::decodeBlockIndex(served->body);
    ASSERT_TRUE(index) << index.error().text();
    ASSERT_EQ(index->files.size(), 1u);  // the small files are left out
    const game::BlockIndexFile& entry = index->files[0];
    EXPECT_EQ(entry.relPath, "data/world.pak");
    EXPECT_EQ(entry.size, static_cast<int64_t>(big.size()));
    auto digest = core::Sha256::of(big);
    EXPECT_EQ(entry.sha256, core::toHexUpper(digest.data(), digest.size()));
    EXPECT_NE(pak->body.find("data/world.pak|" + entry.sha256 + "|" + std::to_string(big.size()) + "\n"),
              std::string::npos);

    auto again = create();
    EXPECT_EQ(again["files"], 3);
    EXPECT_EQ(get("/uploads/ban-lon/list.pak")->body, pak->body);
    EXPECT_EQ(get("/uploads/ban-lon/list.pak.blocks")->body, served->body);
}
#endif

}  // namespace portal::test

namespace portal::test {

// A portal started with the update key signs the list.pak it writes and the
// self-update answer; the launcher's own check accepts both.
class SignedUpdateTest : public PortalFixture {
protected:
    void configure(PortalOptions& o) override {
        auto signer = update::UpdateSigner::fromSecretKey(*core::base64Decode(game::testing::TestUpdateKey().secretKeyFile()));
        o.updateSigner = std::make_shared<const update::UpdateSigner>(std::move(*signer));
        o.updateSignatureValidity = 3600;
    }
    game::SignatureCheck check() const { return {key.publicKeyBase64(), now.load(), 0}; }
    game::testing::TestUpdateKey key;
};

TEST_F(SignedUpdateTest, SignsTheSelfUpdateAnswerAndServerMadeManifests) {
    std::filesystem::create_directories(dataDir / "client-update");
    std::ofstream(dataDir / "client-update" / "Tavrin.exe", std::ios::binary) << "launcher-moi";
    auto found = body(get("/api/client-update/check"));
    ASSERT_TRUE(found.contains("signature")) << found.dump();
    EXPECT_TRUE(game::checkLauncherSignature(check(), found["signature"].get<std::string>(), "Tavrin.exe",
                                             found["hash"].get<std::string>()));
    // The operator's own signature file wins over one made here.
    std::ofstream(dataDir / "client-update" / "Tavrin.exe.sig") << "tavrin-signature-v1\n";
    EXPECT_EQ(body(get("/api/client-update/check"))["signature"], "tavrin-signature-v1\n");

    std::string admin = loginAdmin();
    auto dir = dataDir / "uploads" / "ban-ky";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "game.exe") << "abc";
    auto r = send("POST", "/api/admin/update-manifest/create", {{"sourceDir", "./uploads/ban-ky"}}, admin);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(body(r)["signed"], true);
    auto pak = get("/uploads/ban-ky/list.pak"), sig = get("/uploads/ban-ky/list.pak.sig");
    ASSERT_EQ(sig->status, 200);
    auto version = game::checkManifestSignature(check(), sig->body, pak->body);
    ASSERT_TRUE(version) << version.error().text();
    EXPECT_NEAR(static_cast<double>(*version), static_cast<double>(now.load()), 1);
    // The block index written with the manifest is covered by the same signature.
    auto index = get("/uploads/ban-ky/list.pak.blocks");
    ASSERT_EQ(index->status, 200);
    auto digest = core::Sha256::of(index->body);
    auto covered = game::checkManifestSignatureWithIndex(check(), sig->body, pak->body);
    ASSERT_TRUE(covered) << covered.error().text();
    EXPECT_EQ(covered->blocksSha256, core::toHexUpper(digest.data(), digest.size()));
}

TEST_F(UpdateTest, WithoutAKeyNothingIsSignedAndStaleSignaturesGo) {
    std::filesystem::create_directories(dataDir / "client-update");
    std::ofstream(dataDir / "client-update" / "Tavrin.exe", std::ios::binary) << "launcher-moi";
    EXPECT_FALSE(body(get("/api/client-update/check")).contains("signature"));

    std::string admin = loginAdmin();
    auto dir = dataDir / "uploads" / "ban-cu";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "list.pak.sig") << "old";
    auto r = send("POST", "/api/admin/update-manifest/create", {{"sourceDir", "./uploads/ban-cu"}}, admin);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(body(r)["signed"], false);
    EXPECT_FALSE(std::filesystem::exists(dir / "list.pak.sig"));
}

}  // namespace portal::test
