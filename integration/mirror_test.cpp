// Mirrors through the launcher's bound calls: a file the primary update host
// fails to serve (no answer, 5xx, 404) is asked of each mirror in order, and
// the progress says which one; refused answers are the same everywhere and
// try none; a mirror's bytes must pass the manifest's hash.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/testing/loopback_server.h"
#include "game/game_operations.h"
#include "integration/testing/fault_server.h"
#include "integration/testing/operations.h"
#include "integration/testing/resume_host.h"

namespace {

using integration::testing::Fault;
using integration::testing::FaultServer;
using integration::testing::Operation;
using integration::testing::randomBytes;
using integration::testing::ResumeHost;
using integration::testing::sha256Hex;
using integration::testing::TransferCase;

const std::string kContent = randomBytes(200 * 1024, 11);

// A host for one row: a scripted fault, the right file, wrong bytes, or
// nobody listening.
enum class Host { Dead, ServerError, NotFound, Html, Good, WrongBytes };

struct Served {
    std::unique_ptr<FaultServer> fault;
    std::unique_ptr<ResumeHost> files;
    std::string dead;

    explicit Served(Host h) {
        switch (h) {
        case Host::Dead: dead = testing_support::deadLoopbackBase(); break;
        case Host::ServerError: fault = std::make_unique<FaultServer>(Fault::ServerError, ""); break;
        case Host::NotFound: fault = std::make_unique<FaultServer>(Fault::NotFound, ""); break;
        case Host::Html: fault = std::make_unique<FaultServer>(Fault::Html, ""); break;
        case Host::Good: files = std::make_unique<ResumeHost>(std::map<std::string, std::string>{{"/data/a.pak", kContent}}); break;
        case Host::WrongBytes:
            files = std::make_unique<ResumeHost>(std::map<std::string, std::string>{{"/data/a.pak", randomBytes(1000, 12)}});
            break;
        }
    }
    std::string base() const { return fault ? fault->url("") : files ? files->url("") : dead; }
    int requests() const { return fault ? fault->requests() : files ? static_cast<int>(files->log().size()) : 0; }
};

struct MirrorRow {
    const char* name;
    std::vector<Host> hosts;    // the primary, then the mirrors in order
    std::vector<int> requests;  // what each host was asked
    size_t tried;               // mirrors tried
    const char* error;          // the file's failure, or "" when it arrived
};

class Mirrors : public ::testing::TestWithParam<MirrorRow> {};

TEST_P(Mirrors, TriedInOrderUntilOneServesTheFile) {
    const MirrorRow& row = GetParam();
    std::vector<std::unique_ptr<Served>> hosts;
    for (Host h : row.hosts) hosts.push_back(std::make_unique<Served>(h));
    game::testing::GameRig rig;
    game::testing::writeFile(rig.gameDir() / "data" / "a.pak", "old");
    rig.configure([&](launcher::AppConfig& c) {
        c.GameUpdateHost = hosts[0]->base();
        for (size_t i = 1; i < hosts.size(); ++i) c.GameUpdateMirrors += "  " + hosts[i]->base() + "/ \n# a note\n\n";
    });
    std::vector<game::Operation> list;
    game::addGameOperations(rig.env, list);
    std::map<std::string, game::Operation> ops;
    for (auto& op : list) ops[op.name] = op;

    auto items = core::Json::array(
        {{{"relPath", "data/a.pak"}, {"hash", core::toUpper(sha256Hex(kContent))}, {"size", kContent.size()}}});
    auto r = ops["ApplyUpdates"].run(core::Json::array({items}));
    ASSERT_TRUE(r.ok()) << r.error().text();
    if (*row.error) {
        ASSERT_EQ(r.value()["failed"].size(), 1u);
        EXPECT_NE(r.value()["failed"][0]["error"].get<std::string>().find(row.error), std::string::npos)
            << r.value()["failed"][0]["error"];
        EXPECT_EQ(game::testing::readFile(rig.gameDir() / "data" / "a.pak"), "old");
    } else {
        EXPECT_EQ(r.value()["failed"], core::Json::array());
        EXPECT_EQ(game::testing::readFile(rig.gameDir() / "data" / "a.pak"), kContent);
    }
    for (size_t i = 0; i < hosts.size(); ++i) EXPECT_EQ(hosts[i]->requests(), row.requests[i]) << "host " << i;

    // One file record for the primary, then one naming each mirror tried.
    std::vector<std::string> messages;
    for (const auto& rec : rig.ctx.phase("download"))
        if (rec.contains("file")) messages.push_back(rec["message"]);
    std::vector<std::string> want = {"Đang tải data/a.pak"};
    for (size_t i = 1; i <= row.tried; ++i) {
        std::string base = hosts[i]->base();
        want.push_back("Đang tải data/a.pak từ máy chủ dự phòng " + std::to_string(i) + " (" +
                       base.substr(base.find("://") + 3) + ")");
    }
    EXPECT_EQ(messages, want);
}

const MirrorRow kMirrorRows[] = {
    {"DeadPrimary", {Host::Dead, Host::Good}, {0, 1}, 1, ""},
    {"ServerErrorThenServerErrorThenGood", {Host::ServerError, Host::ServerError, Host::Good}, {1, 1, 1}, 2, ""},
    {"NotFoundThenGood", {Host::NotFound, Host::Good, Host::ServerError}, {1, 1, 0}, 1, ""},
    {"GoodPrimaryAsksNoMirror", {Host::Good, Host::ServerError}, {1, 0}, 0, ""},
    {"HtmlIsNotAHostFailure", {Host::Html, Host::Good}, {1, 0}, 0, "HTML"},
    {"AllFail", {Host::ServerError, Host::NotFound}, {1, 1}, 1, "download HTTP 404"},
    {"WrongBytesAreRefusedByTheHash", {Host::NotFound, Host::WrongBytes}, {1, 1}, 1, "Hash mismatch"},
};

INSTANTIATE_TEST_SUITE_P(Table, Mirrors, ::testing::ValuesIn(kMirrorRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mirrors, AFullDownloadFallsThroughToTheNextURL) {
    TransferCase full(Operation::DownloadInstall, 64 * 1024, 13);
    FaultServer broken(Fault::ServerError, "");
    ResumeHost mirror({{"/full/client.zip", full.body()}});
    full.rig().configure([&](launcher::AppConfig& c) { c.GameDownloadMirrors = mirror.url("/full/client.zip"); });
    EXPECT_EQ(full.run(broken.url("/"), core::CancelToken()), std::nullopt);
    EXPECT_EQ(game::testing::readFile(full.target()), full.newContent());
    EXPECT_EQ(broken.requests(), 1);
    std::vector<std::string> phases;
    for (const auto& rec : full.rig().ctx.phase("download"))
        if (!rec.contains("downloaded")) phases.push_back(rec["message"]);
    EXPECT_EQ(phases, (std::vector<std::string>{"Đang tải game từ máy chủ...",
                                                "Đang tải game từ máy chủ dự phòng 1 (" +
                                                    mirror.url("").substr(7) + ")..."}));
}

}  // namespace
