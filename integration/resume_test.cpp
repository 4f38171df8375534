// Resumed downloads through the launcher's bound calls: a part file left by a
// dropped connection or a stop is finished with one Range request, and every
// reason the rest cannot be trusted (another host, a 200 answer, a changed
// file, a length that does not fit) starts again from byte 0. The file that
// arrives is always the exact new one.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "core/part_file_download.h"
#include "game/game_operations.h"
#include "integration/testing/operations.h"
#include "integration/testing/resume_host.h"

namespace {

namespace fs = std::filesystem;
using integration::testing::randomBytes;
using integration::testing::ResumeHost;
using integration::testing::sha256Hex;

constexpr size_t kSize = 768 * 1024;

// A rig with resume on, its bound calls, and one update file on offer.
class Resumable {
public:
    explicit Resumable(std::string content) : content_(std::move(content)) {
        rig.configure([](launcher::AppConfig& c) { c.GameDownloadResume = "true"; });
        std::vector<game::Operation> list;
        game::addGameOperations(rig.env, list);
        for (auto& op : list) ops_[op.name] = op;
    }

    void useHost(const ResumeHost& host) {
        rig.configure([&](launcher::AppConfig& c) { c.GameUpdateHost = host.url(""); });
    }
    void offer(std::string content) { content_ = std::move(content); }

    // ApplyUpdates for "data/a.pak": the error of the call or of the file, or
    // nothing when it arrived.
    std::optional<std::string> apply() {
        auto items = core::Json::array(
            {{{"relPath", "data/a.pak"}, {"hash", core::toUpper(sha256Hex(content_))}, {"size", content_.size()}}});
        auto r = ops_["ApplyUpdates"].run(core::Json::array({items}));
        if (!r.ok()) return r.error().text();
        if (!r.value()["failed"].empty()) return r.value()["failed"][0]["error"].get<std::string>();
        return std::nullopt;
    }
    void cancel() { ops_["CancelUpdate"].run(core::Json::array()); }

    fs::path part() const { return rig.stagingDir() / "data_a.pak.part.part"; }
    int64_t partSize() const {
        std::error_code ec;
        auto n = fs::file_size(part(), ec);
        return ec ? -1 : static_cast<int64_t>(n);
    }
    std::string installed() const { return game::testing::readFile(rig.gameDir() / "data" / "a.pak"); }

    // Starts an update against a trickling host and stops it once some of
    // the file is in: the part file stays for the next attempt.
    int64_t stopPartWay(ResumeHost& host) {
        host.trickle(true);
        auto run = std::async(std::launch::async, [this] { return apply(); });
        while (partSize() < 64 * 1024 && run.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        }
        cancel();
        auto err = run.get();
        host.trickle(false);
        EXPECT_TRUE(err && err->find("context canceled") != std::string::npos) << err.value_or("arrived");
        return partSize();
    }

    game::testing::GameRig rig;

private:
    std::string content_;
    std::map<std::string, game::Operation> ops_;
};

TEST(Resume, ADroppedConnectionIsAskedOnlyForTheRest) {
    const std::string content = randomBytes(kSize, 1);
    ResumeHost host({{"/data/a.pak", content}});
    host.cutNext({300 * 1024});
    Resumable r(content);
    r.useHost(host);

    EXPECT_EQ(r.apply(), std::nullopt);
    EXPECT_EQ(r.installed(), content);
    auto log = host.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].range, "");
    EXPECT_EQ(log[1].status, 206);
    EXPECT_EQ(log[1].ifRange, "\"v1\"");
    // The second answer carried exactly what the part file lacked.
    EXPECT_EQ(log[1].range, "bytes=" + std::to_string(kSize - log[1].sent) + "-");
    EXPECT_LE(host.bodyBytesSent(), int64_t(kSize) + 300 * 1024);
    EXPECT_FALSE(fs::exists(r.part()));
    EXPECT_FALSE(fs::exists(core::resumeNotePath(r.rig.stagingDir() / "data_a.pak.part")));
}

TEST(Resume, AStoppedDownloadGoesOnWhereItStopped) {
    const std::string content = randomBytes(kSize, 2);
    ResumeHost host({{"/data/a.pak", content}});
    Resumable r(content);
    r.useHost(host);

    const int64_t kept = r.stopPartWay(host);
    ASSERT_GT(kept, 0);
    EXPECT_EQ(r.apply(), std::nullopt);
    EXPECT_EQ(r.installed(), content);
    auto log = host.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].range, "bytes=" + std::to_string(kept) + "-");
    EXPECT_EQ(log[1].status, 206);
    EXPECT_EQ(log[1].sent, int64_t(kSize) - kept);
}

// What changes between the stopped attempt and the next one, and whether the
// next one may still ask for the rest.
enum class Change { OtherHost, WholeAnswer, NewFile, WrongLength };

struct RestartRow {
    const char* name;
    Change change;
    bool rangeAsked;  // the next attempt's first request carries Range
};

class ResumeRestart : public ::testing::TestWithParam<RestartRow> {};

TEST_P(ResumeRestart, StartsAgainFromByteZeroAndArrivesExact) {
    const RestartRow& row = GetParam();
    std::string content = randomBytes(kSize, 3);
    ResumeHost first({{"/data/a.pak", content}});
    ResumeHost second({{"/data/a.pak", content}});
    Resumable r(content);
    r.useHost(first);
    ASSERT_GT(r.stopPartWay(first), 0);

    ResumeHost* next = &first;
    switch (row.change) {
    case Change::OtherHost:
        next = &second;
        r.useHost(second);
        break;
    case Change::WholeAnswer: first.ignoreRanges(true); break;
    case Change::NewFile:
        content = randomBytes(kSize, 4);
        first.put("/data/a.pak", content);
        r.offer(content);
        break;
    case Change::WrongLength: first.misstateLength(true); break;
    }
    const size_t before = next->log().size();

    EXPECT_EQ(r.apply(), std::nullopt);
    EXPECT_EQ(r.installed(), content);
    auto log = next->log();
    log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(!log.front().range.empty(), row.rangeAsked);
    // The file came whole, from byte 0, in the last answer.
    EXPECT_EQ(log.back().status, 200);
    EXPECT_EQ(log.back().sent, int64_t(kSize));
}

const RestartRow kRestartRows[] = {
    {"OtherHost", Change::OtherHost, false},
    {"WholeAnswer", Change::WholeAnswer, true},
    {"NewFile", Change::NewFile, true},
    {"WrongLength", Change::WrongLength, true},
};

INSTANTIATE_TEST_SUITE_P(Table, ResumeRestart, ::testing::ValuesIn(kRestartRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Resume, OffByDefaultAStopLeavesNothingAndTheNextAttemptStartsOver) {
    const std::string content = randomBytes(kSize, 5);
    ResumeHost host({{"/data/a.pak", content}});
    Resumable r(content);
    r.rig.configure([&](launcher::AppConfig& c) { c.GameDownloadResume = launcher::AppConfig{}.GameDownloadResume; });
    r.useHost(host);
    r.stopPartWay(host);
    EXPECT_FALSE(fs::exists(r.part()));

    host.cutNext({100 * 1024});
    EXPECT_NE(r.apply(), std::nullopt);  // no retry within the attempt either
    EXPECT_EQ(r.apply(), std::nullopt);
    for (const auto& req : host.log()) EXPECT_EQ(req.range, "");
}

TEST(Resume, AHostWithoutValidatorCannotBeResumed) {
    const std::string content = randomBytes(kSize, 6);
    ResumeHost host({{"/data/a.pak", content}});
    host.withoutValidator(true);
    Resumable r(content);
    r.useHost(host);
    r.stopPartWay(host);
    EXPECT_FALSE(fs::exists(r.part()));
    EXPECT_EQ(r.apply(), std::nullopt);
    EXPECT_EQ(r.installed(), content);
}

}  // namespace
