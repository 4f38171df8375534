#include "game/update_check.h"

#include <gtest/gtest.h>

#include "core/testing/gzip_sample.h"
#include "core/testing/loopback_server.h"
#include "core/text.h"
#include "game/testing/game_rig.h"

namespace fs = std::filesystem;
using game::testing::GameRig;
using testing_support::LoopbackServer;
using testing_support::writeFile;

namespace {
const std::string kAbcHash = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

// An update host whose root list.pak and data/list.pak are set per test
// (empty: answer 404).
struct CheckRig : GameRig {
    LoopbackServer http;
    std::string rootList, dataList;
    int rootStatus = 200;

    CheckRig() {
        http.server.Get("/list.pak", [this](const httplib::Request&, httplib::Response& res) {
            if (rootStatus != 200 || rootList.empty()) {
                res.status = rootStatus == 200 ? 404 : rootStatus;
                res.set_content(rootList, "text/plain");
                return;
            }
            res.set_content(rootList, "text/plain");
        });
        http.server.Get("/data/list.pak", [this](const httplib::Request&, httplib::Response& res) {
            if (dataList.empty()) res.status = 404;
            res.set_content(dataList, "text/plain");
        });
        configure([this](launcher::AppConfig& c) { c.GameUpdateHost = http.url() + "//"; });
    }
};

// The answer as the page reads it.
core::Json check(const game::GameEnv& env) { return core::parseJson(game::checkUpdates(env)).value(); }
}  // namespace

TEST(CheckUpdates, WithoutHostNothingIsFetched) {
    GameRig rig;
    rig.configure([](launcher::AppConfig& c) { c.GameUpdateHost = "  "; });
    EXPECT_EQ(check(rig.env),
              (core::Json{{"updates", core::Json::array()}, {"message", "Chưa cấu hình update host"}, {"host", ""}}));
}

TEST(CheckUpdates, ReportsMissingAndStaleFilesWithProgress) {
    CheckRig rig;
    rig.rootList = "present.txt|" + kAbcHash + "|3\r\n" +        // exists, not hash-checked
                   "  data\\missing.pak | abc | 10 \n" +          // missing
                   "checked/good.bin|" + core::toLower(kAbcHash) + "|3\n" +  // hash-checked, same content
                   "checked/bad.bin|" + kAbcHash + "|3\n" +       // hash-checked, other content
                   "checked/sized.bin||4\n" +                     // hash-checked by size only
                   "checked/zero.bin||0\n" +                      // no hash, no size: existence only
                   "Checked/CASE.bin|" + kAbcHash + "|3\n" +      // listed in another letter case
                   "folder.pak|" + kAbcHash + "|3\n" +            // a folder counts as missing
                   "LIST.PAK|x|1\n" + "../escape.txt|x|1\n" + "short|x\n";
    writeFile(rig.gameDir() / "present.txt", "different content and size");
    writeFile(rig.gameDir() / "checked/good.bin", "abc");
    writeFile(rig.gameDir() / "checked/bad.bin", "abd");
    writeFile(rig.gameDir() / "checked/sized.bin", "abc");
    writeFile(rig.gameDir() / "checked/zero.bin", "whatever");
    writeFile(rig.gameDir() / "Checked/CASE.bin", "not abc");
    fs::create_directories(rig.gameDir() / "folder.pak");
    rig.configure([](launcher::AppConfig& c) {
        c.GameUpdateHashFiles =
            "# hash-checked files\r\nchecked/good.bin\n  checked\\bad.bin \n\nchecked/sized.bin\nchecked/zero.bin\n"
            "checked/case.bin\n";
    });

    auto answer = check(rig.env);
    std::string host = rig.http.url();
    auto entry = [](const char* rel, const std::string& hash, int64_t size, const char* reason) {
        return core::Json{{"relPath", rel}, {"hash", hash}, {"size", size}, {"reason", reason}};
    };
    EXPECT_EQ(answer, (core::Json{{"updates", core::Json::array({
                                                  entry("data/missing.pak", "ABC", 10, "missing"),
                                                  entry("checked/bad.bin", kAbcHash, 3, "hash"),
                                                  entry("checked/sized.bin", "", 4, "size"),
                                                  entry("folder.pak", kAbcHash, 3, "missing"),
                                              })},
                                  {"host", host},
                                  {"listUrl", host + "/list.pak"},
                                  {"localRoot", rig.gameDir().string()},
                                  {"total", 8},
                                  {"checked", 8},
                                  {"upToDate", false}}));

    auto records = rig.ctx.phase("check");
    ASSERT_EQ(records.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(records[i], (core::Json{{"phase", "check"}, {"checked", i + 1}, {"total", 8}, {"percent", (i + 1) * 100 / 8}}));
}

// Hash-checked files are hashed ahead of the walk; each result must still
// meet its own manifest line, duplicates and unlisted neighbours included.
TEST(CheckUpdates, HashCheckedResultsMeetTheirOwnLines) {
    CheckRig rig;
    const std::string otherHash(64, 'F');
    std::string list;
    for (int i = 0; i < 40; ++i) {
        list.append("plain").append(std::to_string(i)).append("|x|1\n");
        list.append("h").append(std::to_string(i % 10)).append(".bin|");
        list.append(i % 4 == 1 ? otherHash : kAbcHash).append("|3\n");
    }
    rig.rootList = list;
    std::string hashFiles;
    for (int i = 0; i < 10; ++i) {
        writeFile(rig.gameDir() / ("plain" + std::to_string(i)), "x");
        hashFiles += "h" + std::to_string(i) + ".bin\n";
        writeFile(rig.gameDir() / ("h" + std::to_string(i) + ".bin"), i == 7 ? "abd" : "abc");
    }
    for (int i = 10; i < 40; ++i) writeFile(rig.gameDir() / ("plain" + std::to_string(i)), "x");
    rig.configure([&](launcher::AppConfig& c) { c.GameUpdateHashFiles = hashFiles; });

    core::Json want = core::Json::array();
    for (int i = 0; i < 40; ++i) {
        bool other = i % 4 == 1;
        if (other || i % 10 == 7)
            want.push_back(core::Json{{"relPath", "h" + std::to_string(i % 10) + ".bin"},
                                      {"hash", other ? otherHash : kAbcHash},
                                      {"size", 3},
                                      {"reason", "hash"}});
    }
    auto answer = check(rig.env);
    EXPECT_EQ(answer["updates"], want);
    EXPECT_EQ(rig.ctx.phase("check").size(), 80u);
}

TEST(CheckUpdates, ThreeEntriesReport33And66And100) {
    CheckRig rig;
    rig.rootList = "a|x|1\nb|x|1\nc|x|1\n";
    auto answer = check(rig.env);
    EXPECT_EQ(answer["updates"].size(), 3u);
    auto records = rig.ctx.phase("check");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["percent"], 33);
    EXPECT_EQ(records[1]["percent"], 66);
    EXPECT_EQ(records[2]["percent"], 100);
}

TEST(CheckUpdates, FallsBackToTheDataFolderManifest) {
    const int statuses[] = {404, 200};  // missing root manifest; blank root manifest
    for (int status : statuses) {
        CheckRig rig;
        rig.rootStatus = status;
        rig.rootList = status == 200 ? " \r\n\t\n" : "";
        rig.dataList = "a.txt||0\n";
        writeFile(rig.gameDir() / "a.txt", "");
        auto answer = check(rig.env);
        EXPECT_EQ(answer["listUrl"], rig.http.url() + "/data/list.pak") << status;
        EXPECT_EQ(answer["upToDate"], true);
        EXPECT_EQ(answer["total"], 1);
    }
}

TEST(CheckUpdates, ManifestNotObtained) {
    CheckRig rig;
    rig.rootStatus = 500;
    rig.rootList = "a|b|1\n";  // a body, but an error status
    EXPECT_EQ(check(rig.env), (core::Json{{"updates", core::Json::array()},
                                                      {"message", "Không tải được list.pak: không tải được list.pak"},
                                                      {"host", rig.http.url()}}));
    rig.configure([](launcher::AppConfig& c) { c.GameUpdateHost = "http://127.0.0.1:1"; });  // nothing listens
    EXPECT_EQ(check(rig.env)["message"], "Không tải được list.pak: không tải được list.pak");
}

TEST(CheckUpdates, AManifestWithoutUsableLinesIsUpToDate) {
    CheckRig rig;
    rig.rootList = "list.pak|x|1\n../x|y|2\nonly|two\n";
    auto answer = check(rig.env);
    EXPECT_EQ(answer["updates"], core::Json::array());
    EXPECT_EQ(answer["total"], 0);
    EXPECT_EQ(answer["upToDate"], true);
    EXPECT_TRUE(rig.ctx.phase("check").empty());
}

// Hosts compress text for clients that accept it (nginx and CDNs do): the
// manifest is asked for with gzip and read as the text it is.
TEST(FetchUpdateList, AsksForAndReadsAGzipCompressedManifest) {
    LoopbackServer http;
    std::string accepted;
    http.server.Get("/list.pak", [&](const httplib::Request& req, httplib::Response& res) {
        accepted = req.get_header_value("Accept-Encoding");
        testing_support::answerGzipWhenAccepted(req, res);
    });
    auto client = core::makeHttpClient();
    auto list = game::fetchUpdateList(*client, http.url());
    ASSERT_TRUE(list) << list.error().text();
#ifndef _WIN32  // WinHTTP asks only where the system decodes (not under Wine)
    EXPECT_NE(accepted.find("gzip"), std::string::npos) << accepted;
#endif
    EXPECT_EQ(list->text, testing_support::gzipSamplePlain());
}
