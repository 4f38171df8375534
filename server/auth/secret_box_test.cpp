#include "server/auth/secret_box.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/testing/temp_dir.h"
#include "server/app/portal_server.h"
#include "server/testing/portal_fixture.h"

namespace auth {
namespace {

namespace fs = std::filesystem;

portal::PortalOptions optionsFor(const fs::path& dataDir) {
    auto o = portal::test::testPortalOptions(dataDir);
    o.seedDemo = false;
    return o;
}

// Instances started together on one shared folder: each one that finds no
// key may make one, but they all end up with the same key.
TEST(SecretBox, InstancesCreatingTheKeyAtOnceAgreeOnOne) {
    testing_support::TempDir dir;
    const fs::path keyFile = dir / "secret.key";
    const int instances = 6;
    std::vector<SecretBox> boxes(instances);
    std::vector<std::thread> threads;
    for (int i = 0; i < instances; ++i)
        threads.emplace_back([&, i] {
            auto box = SecretBox::open(keyFile, SecretBox::IfMissing::Create);
            ASSERT_TRUE(box.ok()) << box.error().text();
            boxes[i] = std::move(*box);
        });
    for (auto& t : threads) t.join();
    const std::string sealed = boxes[0].seal("mat-khau-csdl-game");
    for (int i = 0; i < instances; ++i) EXPECT_EQ(boxes[i].unseal(sealed), "mat-khau-csdl-game") << i;
    EXPECT_EQ(fs::file_size(keyFile), 32u);
    EXPECT_EQ(fs::status(keyFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SecretBox, AKeyFileGivenToThePortalIsUsedAndNeverMadeUp) {
    testing_support::TempDir dir;
    // The first instance makes the default key in its data folder.
    auto first = portal::PortalServer::create(optionsFor(dir / "first"));
    ASSERT_TRUE(first.ok()) << first.error().text();
    const std::string sealed = (*first)->services().secrets.seal("mat-khau-csdl-game");

    auto opt = optionsFor(dir / "second");
    opt.secretKeyFile = dir / "first/secret.key";
    auto second = portal::PortalServer::create(opt);
    ASSERT_TRUE(second.ok()) << second.error().text();
    EXPECT_EQ((*second)->services().secrets.unseal(sealed), "mat-khau-csdl-game");
    EXPECT_FALSE(fs::exists(dir / "second/secret.key"));

    opt = optionsFor(dir / "third");
    opt.secretKeyFile = dir / "missing.key";
    auto third = portal::PortalServer::create(opt);
    ASSERT_FALSE(third.ok());
    EXPECT_EQ(third.error().text(), "secret key file " + (dir / "missing.key").string() + " does not exist");
    EXPECT_FALSE(fs::exists(dir / "missing.key"));
    EXPECT_FALSE(fs::exists(dir / "third/secret.key"));
    EXPECT_FALSE(fs::exists(dir / "third/portal.db"));  // nothing made before the key was found
}

// A key file that is there but cannot be used is an error: a new key
// written over it would make every secret sealed with it unreadable.
TEST(SecretBox, AnUnusableKeyFileIsNeverReplaced) {
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "short.key", "too short");
    fs::create_directories(dir / "folder.key");
    struct Case {
        const char* file;
        SecretBox::IfMissing ifMissing;
        std::string error;
    } cases[] = {
        {"short.key", SecretBox::IfMissing::Create, "bad key file " + (dir / "short.key").string()},
        {"short.key", SecretBox::IfMissing::Refuse, "bad key file " + (dir / "short.key").string()},
        {"folder.key", SecretBox::IfMissing::Create, "bad key file " + (dir / "folder.key").string() + ": not a file"},
    };
    for (const auto& c : cases) {
        auto box = SecretBox::open(dir / c.file, c.ifMissing);
        ASSERT_FALSE(box.ok()) << c.file;
        EXPECT_EQ(box.error().text(), c.error) << c.file;
    }
    EXPECT_EQ(testing_support::readFile(dir / "short.key"), "too short");
}

}  // namespace
}  // namespace auth
