/*
 * Runs downloads against a loopback HTTP server and checks the returned status, the files on disk
 * and the progress records. DownloadRig adds that server to a GameRig, with one route for each
 * kind of answer, and its get method passes a route to game::downloadFile. The cancellation tests
 * call downloadFile themselves on a second thread, because they need a token that belongs to the
 * rig's app. Where an old file is put at the target first, it shows that a failed transfer does
 * not touch it.
 */
#include "game/download.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/file_hash.h"
#include "core/testing/loopback_server.h"
#include "core/text.h"
#include "game/testing/game_rig.h"

namespace fs = std::filesystem;
using game::testing::GameRig;
using testing_support::LoopbackServer;
using testing_support::readFile;
using testing_support::writeFile;

// The last two rows must come back unchanged for different reasons: the folder link has the right
// host but no id, while the CDN link has a matching path on another host. The authuser row shows
// that the id stops at "&".
TEST(NormalizeDownloadURL, Table) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://drive.google.com/file/d/AbC-123_x/view?usp=sharing",
         "https://drive.google.com/uc?export=download&confirm=t&id=AbC-123_x"},
        {"https://drive.google.com/open?id=XYZ&authuser=0",
         "https://drive.google.com/uc?export=download&confirm=t&id=XYZ"},
        {"https://docs.google.com/uc?export=download&id=a b/c",
         "https://drive.google.com/uc?export=download&confirm=t&id=a+b%2Fc"},
        {"https://docs.google.com/document/d/DOC1/edit", "https://drive.google.com/uc?export=download&confirm=t&id=DOC1"},
        {"https://drive.google.com/drive/folders", "https://drive.google.com/drive/folders"},
        {"https://cdn.example.com/file/d/123/game.zip", "https://cdn.example.com/file/d/123/game.zip"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(game::normalizeDownloadURL(in), want) << in;
}

namespace {

struct DownloadRig : GameRig {
    LoopbackServer http;
    // The halves differ, so a body with its parts swapped or one half repeated would not compare
    // equal.
    std::string body = std::string(300000, 'a') + std::string(300000, 'b');
    // Written by the handler on a server thread, so read it only after the transfer has returned.
    std::string userAgent;

    DownloadRig() {
        auto& s = http.server;
        s.Get("/file.bin", [this](const httplib::Request& req, httplib::Response& res) {
            userAgent = req.get_header_value("User-Agent");
            res.set_content(body, "application/octet-stream");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        s.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            // The mixed-case content type shows that the HTML check ignores case.
            res.set_content("<html>confirm</html>", "Text/HTML; charset=utf-8");
        });
        s.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
            LoopbackServer::serveChunked(res, body);
        });
        s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            LoopbackServer::serveCut(res, 100000, 40000);
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) { http.serveSlowly(res, 50'000'000); });
        s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "application/zip"); });
        // 400,000 bytes in pieces over about 0.8 s: several byte records.
        s.Get("/paced", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(400000, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::string piece(std::min<size_t>(10000, 400000 - offset), 'p');
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                         // A false result from write makes the server stop, so the
                                         // handler ends once the client is gone.
                                         return sink.write(piece.data(), piece.size());
                                     });
        });
    }

    // The returned status is empty on success, so tests use ASSERT_FALSE for a download that
    // worked and ASSERT_TRUE for one that failed.
    core::Status get(const std::string& path, const fs::path& target, std::string* sha256Hex = nullptr) {
        return game::downloadFile(env, http.url(path), target, core::CancelToken(), sha256Hex);
    }
};

}  // namespace

TEST(DownloadFile, StreamsToTheTargetWithByteProgress) {
    DownloadRig rig;
    // The test never creates "sub", so the download has to make the missing folder.
    fs::path target = rig.stagingDir() / "sub" / "file.bin";
    ASSERT_FALSE(rig.get("/file.bin", target)) << "download failed";
    EXPECT_EQ(readFile(target), rig.body);
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
    EXPECT_EQ(rig.userAgent, game::kDownloadUserAgent);

    auto records = rig.ctx.phase("download");
    ASSERT_FALSE(records.empty());
    // A loopback transfer takes less than 200 ms: just the completion record.
    const auto& last = records.back();
    // 600,000 / 1024 is 585.9375, shown as 585.94. Comparing the whole record also proves that
    // "speed" and "secondsLeft" are absent by default.
    EXPECT_EQ(last, (core::Json{{"phase", "download"},
                                {"percent", 100},
                                {"downloaded", 600000},
                                {"total", 600000},
                                {"message", "Đang tải: 585.94 KB/585.94 KB"}}));
}

TEST(DownloadFile, SpeedAndTimeLeftOnlyWhenTheOperatorShowsThem) {
    for (bool show : {false, true}) {
        DownloadRig rig;
        if (show) rig.configure([](launcher::AppConfig& c) { c.GameDownloadShowSpeed = "true"; });
        ASSERT_FALSE(rig.get("/paced", rig.stagingDir() / "paced.bin"));
        auto records = rig.ctx.phase("download");
        // One record could be the completion record alone; a second one shows that progress was
        // also sent during the transfer.
        ASSERT_GE(records.size(), 2u) << show;
        for (const auto& r : records) {
            EXPECT_EQ(r.contains("speed"), show) << r;
            // Nothing is asserted about "secondsLeft" in every record when speed is shown, because
            // addSpeed leaves it out while there is no estimate.
            if (!show) {
                EXPECT_FALSE(r.contains("secondsLeft")) << r;
            }
        }
        if (!show) continue;
        // Bytes arrived over time: a speed, and a time left that reaches 0.
        EXPECT_GT(records.back()["speed"].get<int64_t>(), 0);
        EXPECT_EQ(records.back()["secondsLeft"], 0);
        EXPECT_EQ(records.back()["downloaded"], 400000);
    }
}

TEST(DownloadFile, AnswersTheHashOfTheBytesWritten) {
    DownloadRig rig;
    fs::path target = rig.stagingDir() / "file.bin";
    std::string hash;
    ASSERT_FALSE(rig.get("/file.bin", target, &hash)) << "download failed";
    // The expected value is computed again from the finished file, so the hash taken during the
    // transfer must match what is on disk.
    EXPECT_EQ(hash, *core::sha256FileHex(target));
    EXPECT_EQ(hash.size(), 64u);
}

TEST(DownloadFile, RefusedAnswersLeaveNoFile) {
    DownloadRig rig;
    fs::path target = rig.stagingDir() / "x.zip";
    // Both refusals below use this target in turn, and the old content is checked after the
    // second.
    writeFile(target, "the good old file");
    auto notFound = rig.get("/missing", target);
    ASSERT_TRUE(notFound);
    EXPECT_EQ(notFound->text(), "download HTTP 404");
    auto html = rig.get("/page", target);
    ASSERT_TRUE(html);
    EXPECT_EQ(html->text(), game::kHtmlInsteadOfFile);
    EXPECT_EQ(readFile(target), "the good old file");
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
    // The answers are refused before any progress is reported, so the page sees no download that
    // seems to start.
    EXPECT_TRUE(rig.ctx.phase("download").empty());
}

// A chunked answer announces no length, so the total is -1, the percentage stays 0 and the message
// shows "-1 B" as the size. The received count is still exact.
TEST(DownloadFile, WithoutLengthReportsMinusOne) {
    DownloadRig rig;
    fs::path target = rig.stagingDir() / "chunked.bin";
    ASSERT_FALSE(rig.get("/chunked", target));
    EXPECT_EQ(readFile(target), rig.body);
    auto records = rig.ctx.phase("download");
    ASSERT_FALSE(records.empty());
    for (const auto& r : records) {
        EXPECT_EQ(r["percent"], 0);
        EXPECT_EQ(r["total"], -1);
        EXPECT_NE(r["message"].get<std::string>().find("/-1 B"), std::string::npos);
    }
    EXPECT_EQ(records.back()["downloaded"], 600000);
}

TEST(DownloadFile, AnEmptyBodyGivesAnEmptyFile) {
    DownloadRig rig;
    fs::path target = rig.stagingDir() / "empty.zip";
    ASSERT_FALSE(rig.get("/empty", target));
    // This overload of file_size throws when the file is missing, so the check also proves that an
    // empty file was created.
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(DownloadFile, ACutConnectionKeepsTheOldFile) {
    DownloadRig rig;
    fs::path target = rig.stagingDir() / "x.zip";
    writeFile(target, "the good old file");
    auto err = rig.get("/cut", target);
    ASSERT_TRUE(err);
    EXPECT_EQ(readFile(target), "the good old file");
    // Resume is not switched on here; with it, a broken transfer would keep its part file.
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

TEST(DownloadFile, CancelUpdateStopsATransferAndItsOperation) {
    DownloadRig rig;
    fs::path target = rig.stagingDir() / "slow.zip";
    writeFile(target, "the good old file");
    // downloadFile works on a child of this token, which is how a cancellation in the app reaches
    // the transfer.
    core::CancelToken operation = rig.app.beginOperationContext();
    auto result = std::async(std::launch::async, [&] {
        return game::downloadFile(rig.env, rig.http.url("/slow"), target, operation);
    });
    // Cancel once bytes are flowing (the ".part" file exists).
    for (int i = 0; i < 1000 && !fs::exists(target.string() + ".part"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait gives up after about 10 seconds. Without this check, the cancellation could come
    // before the transfer had begun and prove nothing about stopping one.
    ASSERT_TRUE(fs::exists(target.string() + ".part"));
    rig.app.cancelCurrent();
    // Blocks until the download thread has returned, so the file checks below do not race with its
    // cleanup.
    auto err = result.get();
    ASSERT_TRUE(err);
    EXPECT_NE(err->text().find("context canceled"), std::string::npos) << err->text();
    // The operation itself is cancelled, not just the child token made for the transfer, so later
    // steps that hold it can see it.
    EXPECT_TRUE(operation.cancelled());
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
    EXPECT_EQ(readFile(target), "the good old file");
}

TEST(DownloadFile, ANewOperationCancelsTheRunningTransfer) {
    DownloadRig rig;
    fs::path target = rig.stagingDir() / "slow.zip";
    core::CancelToken operation = rig.app.beginOperationContext();
    auto result = std::async(std::launch::async, [&] {
        return game::downloadFile(rig.env, rig.http.url("/slow"), target, operation);
    });
    // The same wait as above: the second operation must start while bytes are flowing.
    for (int i = 0; i < 1000 && !fs::exists(target.string() + ".part"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Nothing calls cancelCurrent here; starting another operation is enough to cancel the earlier
    // token.
    rig.app.beginOperation();
    auto err = result.get();
    ASSERT_TRUE(err);
    EXPECT_NE(err->text().find("context canceled"), std::string::npos) << err->text();
    // There was no old file this time, so the check is only that no partial data stays behind.
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
}
