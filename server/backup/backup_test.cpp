/*
 * Exercises backup and restore against a running portal and through the command entry point. The
 * main test archives the folder while clients write, restores it elsewhere, compares database rows
 * and files, and starts a second server on the result. The others check that refusals leave
 * existing files alone and that failures leave an empty folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include "core/testing/temp_dir.h"
#include "server/backup/backup_archive.h"
#include "server/backup/backup_commands.h"
#include "server/db/database.h"
#include "server/test/portal_fixture.h"

namespace backup {

namespace {

namespace fs = std::filesystem;

// Adds a scratch folder beside the fixture's own data folder, so archives and restored copies do
// not end up inside the folder being backed up.
class BackupTest : public portal::test::PortalFixture {
protected:
    void SetUp() override {
        PortalFixture::SetUp();
        scratch = testing_support::makeUniqueTempDir("tavrin-backup-test-");
    }
    void TearDown() override {
        // The portal is taken down first, then the scratch files go. A removal error is ignored,
        // so it cannot fail a test.
        PortalFixture::TearDown();
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    fs::path scratch;
};

}  // namespace

// Twenty console clients create banners without pause; the backup taken
// meanwhile holds every banner whose creation was answered before it began,
// is a sound database, and restores into a folder a server starts on.
TEST_F(BackupTest, ABackupTakenUnderWritesHoldsEveryAnsweredWrite) {
    const std::string token = loginAdmin();
    std::mutex mu;
    // IDs of banners the server has confirmed. Shared by all clients, so every access while they
    // run holds `mu`.
    std::set<int64_t> answered;
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < 20; ++i)
        clients.emplace_back([&, i] {
            auto c = client();
            for (int n = 0; !stop; ++n) {
                // Client number and round make each title unique, such as "b3-17".
                core::Json banner{{"Title", "b" + std::to_string(i) + "-" + std::to_string(n)}, {"Image", "/x.png"}};
                auto r = c.Post("/api/admin/news-banners", auth(token), core::dumpJson(banner), "application/json");
                auto j = body(r);
                // A refused request promises nothing about being stored, so its banner is not
                // expected in the backup.
                if (!j.value("success", false)) continue;
                // Locked only after the answer has come, so the clients' requests still overlap.
                std::lock_guard lk(mu);
                answered.insert(j["item"]["ID"].get<int64_t>());
            }
        });
    auto answeredCount = [&] {
        std::lock_guard lk(mu);
        return answered.size();
    };
    while (answeredCount() < 100) std::this_thread::yield();
    // A copy taken just before the backup starts. Banners answered later may or may not be in the
    // snapshot, so only these can be demanded.
    std::set<int64_t> beforeBackup;
    {
        std::lock_guard lk(mu);
        beforeBackup = answered;
    }
    auto made = createBackup(dataDir, scratch / "portal.tar");
    // The clients are stopped and joined before the first ASSERT. Returning early with joinable
    // threads would end the whole test program.
    stop = true;
    for (auto& t : clients) t.join();
    ASSERT_TRUE(made.ok()) << made.error().text();

    auto restored = restoreBackup(scratch / "portal.tar", scratch / "restored");
    ASSERT_TRUE(restored.ok()) << restored.error().text();
    EXPECT_EQ(restored->files, made->files - 1);  // the manifest is not unpacked
    {
        auto d = db::Database::open(scratch / "restored" / "portal.db");
        ASSERT_TRUE(d.ok());
        EXPECT_EQ((*(*d)->one("PRAGMA integrity_check"))->text("integrity_check"), "ok");
        auto rows = (*d)->query("SELECT id FROM banners");
        ASSERT_TRUE(rows.ok());
        std::set<int64_t> inBackup;
        for (const auto& r : *rows) inBackup.insert(r.integer("id"));
        // Checks one direction only: extra banners written during the backup are allowed.
        for (int64_t id : beforeBackup) EXPECT_TRUE(inBackup.count(id)) << "banner " << id << " missing";
    }
    EXPECT_EQ(testing_support::readFile(scratch / "restored" / "secret.key"), testing_support::readFile(dataDir / "secret.key"));
    // Walks the source, so a file absent from the restored folder is noticed.
    for (fs::recursive_directory_iterator it(dataDir / "uploads"), end; it != end; ++it)
        if (it->is_regular_file())
            EXPECT_EQ(testing_support::readFile(scratch / "restored" / fs::relative(it->path(), dataDir)), testing_support::readFile(it->path()))
                << it->path();
    // Owner read and write only, the mode restoreBackup sets regardless of the archive.
    EXPECT_EQ(fs::status(scratch / "restored" / "secret.key").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A server starts on the restored folder and signs the same admin in.
    auto again = portal::PortalServer::create(portal::test::testPortalOptions(scratch / "restored"));
    ASSERT_TRUE(again.ok()) << again.error().text();
    // An empty notice means the server found the restored accounts and did not treat the folder as
    // new.
    EXPECT_TRUE((*again)->firstStartNotice().empty());
    const std::string login = std::string(R"({"username":"admin","password":")") + portal::test::kAdminPassword + "\"}";
    // The request is raw HTTP, so Content-Length must equal the body's size exactly.
    std::string answer = (*again)->serveBytes("POST /api/admin/login HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                              "application/json\r\nContent-Length: " +
                                              std::to_string(login.size()) + "\r\nConnection: close\r\n\r\n" + login);
    EXPECT_NE(answer.find("\"success\":true"), std::string::npos) << answer;
}

// The refusal must come before anything is unpacked or cleaned: notes.txt keeps its text and stays
// the only entry.
TEST_F(BackupTest, RestoreRefusesAFolderThatIsNotEmptyAndLeavesIt) {
    ASSERT_TRUE(createBackup(dataDir, scratch / "portal.tar").ok());
    fs::create_directories(scratch / "busy");
    std::ofstream(scratch / "busy" / "notes.txt") << "keep me";
    auto r = restoreBackup(scratch / "portal.tar", scratch / "busy");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().text().find("is not empty"), std::string::npos) << r.error().text();
    EXPECT_EQ(testing_support::readFile(scratch / "busy" / "notes.txt"), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "busy"), fs::directory_iterator()), 1);

    // Nor does a backup overwrite an existing file.
    auto twice = createBackup(dataDir, scratch / "portal.tar");
    ASSERT_FALSE(twice.ok());
    EXPECT_NE(twice.error().text().find("already exists"), std::string::npos);
}

// 2,048 bytes of "x" form four 512-byte blocks, none of them a valid tar header. "fresh" does not
// exist beforehand; restore creates it and leaves it there, empty.
TEST_F(BackupTest, RestoreOfSomethingElseLeavesTheFolderEmpty) {
    std::ofstream(scratch / "not-a-backup.tar") << std::string(2048, 'x');
    auto r = restoreBackup(scratch / "not-a-backup.tar", scratch / "fresh");
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(fs::is_empty(scratch / "fresh"));
}

// The cases giving 2 cover a missing option, a missing value, a repeated name and an unknown name;
// their paths are never opened. The case giving 1 has valid options and fails in restoreBackup
// itself.
TEST(BackupCommandTest, ArgumentsAreCheckedBeforeAnythingRuns) {
    const struct {
        const char* command;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"backup", {"--data", "d"}, 2},
        {"backup", {"--data", "d", "--out"}, 2},
        {"backup", {"--data", "d", "--out", "f", "--data", "e"}, 2},
        {"restore", {"--from", "f", "--data", "d", "--force", "1"}, 2},
        {"restore", {"--data", "d"}, 2},
        {"restore", {"--from", "/nonexistent/backup.tar", "--data", "/"}, 1},  // "/" is not empty
    };
    // Printing the command tells which case failed when the statuses differ.
    for (const auto& c : cases) EXPECT_EQ(runBackupCommand(c.command, c.args), c.status) << c.command;
}

}  // namespace backup
