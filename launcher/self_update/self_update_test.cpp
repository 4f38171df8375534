/*
 * Exercises the self-update code against a real HTTP server on the loopback interface, with
 * temporary folders for user data and the running executable. TestLauncher ties an App to the
 * portal and to a RecordingContext, and the tests judge a run by its progress records, the lock
 * flag, the quit count and the files left on disk. URL, script and quoting helpers are compared
 * with exact text. Runs of the background check end silent or in an error record; the swap is
 * covered apart from them, by handing its shell script to sh.
 */
#include "launcher/self_update/self_update.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/sha256.h"
#include "core/testing/loopback_server.h"
#include "core/testing/temp_dir.h"
#include "core/text.h"
#include "manifest/testing/test_update_key.h"
#include "platform/process.h"
#include "platform/process_session.h"

namespace {

namespace fs = std::filesystem;

// Collects the events the backend emits.
class RecordingContext : public shell::Context {
public:
    void setTitle(const std::string&) override {}
    void emitEvent(const std::string& name, const core::Json& payload) override {
        // The lock allows events to arrive from a thread other than the one reading the records.
        std::lock_guard<std::mutex> lock(mu);
        // Events with other names are dropped, so an empty list means no progress was reported,
        // not that nothing was emitted.
        if (name == "game:progress") records.push_back(payload);
    }
    void runScript(const std::string&) override {}
    // Counts instead of ending the process, so that a test can assert that no quit was asked for.
    void quit() override { ++quits; }
    // Returns a copy, so callers can walk the records without holding the mutex.
    std::vector<core::Json> all() {
        std::lock_guard<std::mutex> lock(mu);
        return records;
    }
    std::mutex mu;
    std::vector<core::Json> records;
    std::atomic<int> quits{0};
};

// A portal on a free loopback port, stopped by its destructor.
struct TestPortal {
    testing_support::LoopbackServer http;
    // A reference into `http`, so it must stay declared after it: members are initialised in order
    // of declaration.
    httplib::Server& server = http.server;
    // The "/api" suffix is why the handlers below are registered as "/api/client-update/...".
    std::string base() const { return http.url("/api"); }
};

std::string sha256Hex(const std::string& s) {
    auto d = core::Sha256::of(s);
    return core::toHex(d.data(), d.size());
}

using testing_support::readFile;

// The folder is not removed here; each test deletes its own at the end.
fs::path freshDir(const std::string& name) { return testing_support::makeUniqueTempDir(name + "-"); }

// A launcher whose portal API is `apiBase`, recording its progress events.
struct TestLauncher {
    explicit TestLauncher(const std::string& apiBase) : app(core::makeHttpClient()) {
        auto cfg = app.currentConfig();
        cfg.APIBaseURL = apiBase;
        app.setConfig(cfg);
        app.setContext(&ctx);
    }
    // Declared before `app`, so it is built first and destroyed last: the app is given its address
    // and must not outlive it.
    RecordingContext ctx;
    launcher::App app;
};

// Checks at once; user data under `dir`, `exe` as the running executable.
launcher::SelfUpdateSettings immediateSettings(const fs::path& dir, const fs::path& exe) {
    // The public key stays empty, so builds are accepted unsigned unless a test sets one.
    launcher::SelfUpdateSettings settings;
    settings.delay = std::chrono::milliseconds(0);
    settings.userDataDir = dir / "data";
    settings.executable = exe;
    return settings;
}

TEST(SelfUpdate, AppendsACacheBustingTimeStamp) {
    EXPECT_EQ(launcher::cacheBustedURL("http://h/a", 1700000000123), "http://h/a?t=1700000000123");
    EXPECT_EQ(launcher::cacheBustedURL("http://h/a?x=1", 5), "http://h/a?x=1&t=5");
    auto now = launcher::cacheBustedURL("http://h/a");
    EXPECT_EQ(now.substr(0, 13), "http://h/a?t=");
    EXPECT_GE(now.size(), 13u + 13u);
}

TEST(SelfUpdate, DecodesTheCheckAnswer) {
    auto full = launcher::parseSelfUpdateInfo(
        R"({"success":true,"exists":true,"fileName":"bin/Tavrin.exe","hash":" AB ","size":12,"downloadUrl":"http://x/y","message":"m","extra":1})");
    ASSERT_TRUE(full.ok());
    EXPECT_TRUE(full->Success);
    EXPECT_TRUE(full->Exists);
    EXPECT_EQ(full->FileName, "bin/Tavrin.exe");
    // The blanks survive decoding; whoever compares the hash has to trim it.
    EXPECT_EQ(full->Hash, " AB ");
    EXPECT_EQ(full->Size, 12);
    EXPECT_EQ(full->DownloadURL, "http://x/y");

    // Keys left out are not an error: they keep the zero values of the struct.
    auto sparse = launcher::parseSelfUpdateInfo(R"({"success":true})");
    ASSERT_TRUE(sparse.ok());
    EXPECT_FALSE(sparse->Exists);
    EXPECT_EQ(sparse->Size, 0);

    // In turn: no JSON at all, JSON that is not an object, and three values of the wrong type. The
    // text "12" is not converted to a number.
    for (const char* bad : {"not json", "[1]", R"({"success":"yes"})", R"({"size":"12"})", R"({"hash":5})"})
        EXPECT_FALSE(launcher::parseSelfUpdateInfo(bad).ok()) << bad;
}

TEST(SelfUpdate, WritesTheWindowsBatchTemplateByteForByte) {
    // Spelled out in full rather than assembled, so a change to any blank, quote or line ending
    // fails the test. The source path holds a blank, which the quotes around each set must carry.
    const std::string want =
        "@echo off\n"
        "chcp 65001 >nul\n"
        "set \"SRC=C:\\Users\\A B\\AppData\\Roaming\\Tavrin\\self-update\\Tavrin.exe.new\"\n"
        "set \"DST=C:\\Games\\Tavrin.exe\"\n"
        "set \"PID=4242\"\n"
        ":wait\n"
        "tasklist /FI \"PID eq %PID%\" | findstr /R \"%PID%\" >nul\n"
        "if not errorlevel 1 (\n"
        "  timeout /t 1 /nobreak >nul\n"
        "  goto wait\n"
        ")\n"
        "copy /Y \"%SRC%\" \"%DST%\" >nul\n"
        "start \"\" \"%DST%\"\n"
        "del \"%SRC%\" >nul 2>nul\n"
        "del \"%~f0\" >nul 2>nul\n";
    EXPECT_EQ(launcher::selfUpdateBatchScript(R"(C:\Users\A B\AppData\Roaming\Tavrin\self-update\Tavrin.exe.new)",
                                              R"(C:\Games\Tavrin.exe)", 4242),
              want);
}

TEST(SelfUpdate, QuotesShellWordsSafely) {
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'. Dollar signs, backticks and
    // double quotes need no change there.
    const struct {
        std::string in, out;
    } cases[] = {
        {"", "''"},
        {"/a b/c", "'/a b/c'"},
        {"it's", "'it'\\''s'"},
        {"$(rm -rf x)`y`\"z\"", "'$(rm -rf x)`y`\"z\"'"},
    };
    for (const auto& c : cases) EXPECT_EQ(launcher::shellSingleQuote(c.in), c.out);
#ifndef _WIN32  // Windows has no POSIX shell to read them back
    // The shell reads each quoted word back unchanged.
    for (const auto& c : cases) {
        auto dir = freshDir("tavrin-quote-test");
        // printf %s adds no newline, so the file must equal the input exactly; for the empty word
        // it must be empty.
        auto run = platform::runProcess("/bin/sh", {"-c", "printf %s " + c.out + " > '" + (dir / "out").string() + "'"},
                                        core::CancelToken::background());
        ASSERT_FALSE(run.error) << run.error->text();
        EXPECT_EQ(readFile(dir / "out"), c.in);
        fs::remove_all(dir);
    }
#endif
}

TEST(SelfUpdate, SwapScriptReplacesAndRestartsTheTargetThenCleansUp) {
#ifdef _WIN32
    GTEST_SKIP() << "the POSIX shell swap; Windows' batch swap runs under cmd in self_update_swap_win32_test";
#endif
    // Folder names that would break an unquoted script.
    auto root = freshDir("tavrin-swap-test");
    // An apostrophe, a variable and backticks: expanded or split by the shell, this name would
    // lead to another path.
    auto appDir = root / "it's $HOME `x`";
    auto stageDir = root / "self update";
    fs::create_directories(appDir);
    fs::create_directories(stageDir);
    auto target = appDir / "tavrin";
    auto staged = stageDir / "tavrin.new";
    auto marker = root / "restarted";
    // The old build leaves a marker too, but with "old" in it, so a restart without a successful
    // copy cannot pass for the new build.
    std::ofstream(target) << "#!/bin/sh\necho old > '" << marker.string() << "'\n";
    // The new build records its working folder, which is compared with the target's folder further
    // down.
    const std::string fresh = "#!/bin/sh\npwd > '" + marker.string() + "'\n";
    std::ofstream(staged) << fresh;
    // Only the target is made executable. The staged file is not, so the execute bit checked after
    // the swap has to come from the script's chmod.
    fs::permissions(target, fs::perms(0755));

    // A process id that cannot exist: the script goes on at once.
    auto text = launcher::selfUpdateShellScript(staged.string(), target.string(), 99999999);
    auto script = stageDir / "apply-self-update.sh";
    std::ofstream(script) << text;
    // A status converts to true when it holds an error, so false means the script was started. The
    // restarted build inherits `appDir` as its working folder.
    ASSERT_FALSE(platform::startDetached({"sh", script.string()}, appDir));

    // Waits at most 300 x 50 ms = 15 s. The marker alone is not enough: the script deletes itself
    // as its last step, after starting the target.
    for (int i = 0; i < 300 && (!fs::exists(marker) || fs::exists(script)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readFile(target), fresh);
    EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none);
    // trim drops the newline that pwd prints; canonical resolves symbolic links that the temporary
    // path may contain.
    EXPECT_EQ(fs::path(core::trim(readFile(marker))), fs::canonical(appDir));
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_FALSE(fs::exists(script));
    fs::remove_all(root);
}

TEST(SelfUpdate, DownloadsVerifiesAndReportsProgress) {
    const std::string body(300000, 'x');
    TestPortal portal;
    // Atomic because the handler runs on a server thread.
    std::atomic<int> requests{0};
    std::string seenAgent, seenQuery;
    portal.server.Get("/file", [&](const httplib::Request& req, httplib::Response& res) {
        ++requests;
        seenAgent = req.get_header_value("User-Agent");
        seenQuery = req.get_param_value("t");
        res.set_content(body, "application/octet-stream");
    });
    // No length announced.
    portal.server.Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [&](size_t, httplib::DataSink& sink) {
            sink.write("abc", 3);
            sink.done();
            return true;
        });
    });
    portal.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    const std::string origin = portal.http.base();

    launcher::App app(core::makeHttpClient());
    RecordingContext ctx;
    app.setContext(&ctx);
    auto dir = freshDir("tavrin-selfupdate-dl");
    // "sub" does not exist yet, so the download has to create the parent folder itself.
    auto dest = dir / "sub" / "Tavrin.new";
    core::CancelToken token;

    // Hash in upper case with blanks around: compared trimmed, without regard to case.
    auto ok = launcher::downloadSelfUpdateFile(app, origin + "/file", dest, "  " + core::toUpper(sha256Hex(body)) + " ",
                                               0, token);
    ASSERT_FALSE(ok) << ok->text();
    EXPECT_EQ(readFile(dest), body);
    EXPECT_FALSE(fs::exists(dest.string() + ".part"));
    EXPECT_EQ(seenAgent, "Tavrin SelfUpdater");
    EXPECT_FALSE(seenQuery.empty());
    auto records = ctx.all();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back()["phase"], "self-update");
    EXPECT_EQ(records.back()["percent"], 100);
    EXPECT_EQ(records.back()["downloaded"], 300000);
    // The size argument was 0, so this total can only come from the length the server announced.
    EXPECT_EQ(records.back()["total"], 300000);
    // Still locked at 100 percent, because the swap is yet to come.
    EXPECT_EQ(records.back()["lock"], true);
    // 300000 / 1024 = 292.96875, shown with two decimals as 292.97 KB.
    EXPECT_EQ(records.back()["message"], "Đang tải launcher mới: 292.97 KB/292.97 KB");

    auto bad = launcher::downloadSelfUpdateFile(app, origin + "/file", dest, sha256Hex("other"), 0, token);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->text(), "hash launcher mới không khớp");
    // The file from the successful download above stood at this path; after the mismatch neither
    // the old nor the new content remains.
    EXPECT_FALSE(fs::exists(dest));

    // With a blank hash the check is skipped, so the failure comes from the HTTP status alone.
    auto missing = launcher::downloadSelfUpdateFile(app, origin + "/missing", dest, "", 0, token);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->text(), "download HTTP 404");
    EXPECT_FALSE(fs::exists(dest.string() + ".part"));

    // Drops the records of the sized downloads, whose totals would fail the loop below.
    ctx.records.clear();
    auto unsized = launcher::downloadSelfUpdateFile(app, origin + "/chunked", dest, "", 0, token);
    ASSERT_FALSE(unsized) << unsized->text();
    for (const auto& r : ctx.all()) {
        // With neither an announced length nor a size argument no share can be computed: percent
        // stays 0 and the total is -1.
        EXPECT_EQ(r["percent"], 0);
        EXPECT_EQ(r["total"], -1);
    }
    fs::remove_all(dir);
}

TEST(SelfUpdate, BackgroundCheckStaysSilentWhenCurrentAndReportsAFailedDownload) {
    auto dir = freshDir("tavrin-selfupdate-task");
    auto exe = dir / "tavrin";
    // Never run here, so plain text will do; its content only supplies the hash of the current
    // build.
    std::ofstream(exe) << "running build";
    const std::string runningHash = sha256Hex("running build");

    TestPortal portal;
    std::string answer;
    // Guards `answer`, which the test replaces between runs while the server thread reads it.
    std::mutex mu;
    portal.server.Get("/api/client-update/check", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mu);
        res.set_content(answer, "application/json");
    });
    // The answers in this test carry no downloadUrl, so the task falls back to this route under
    // the API base.
    portal.server.Get("/api/client-update/download", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("tampered bytes", "application/octet-stream");
    });

    // Blanks around the address and a slash at its end must be cleaned off before the route is
    // appended, or the handlers above would not match.
    TestLauncher rig(std::string(" ").append(portal.base()).append("/ "));
    launcher::App& app = rig.app;
    RecordingContext& ctx = rig.ctx;
    const launcher::SelfUpdateSettings settings = immediateSettings(dir, exe);
    core::CancelToken token;

    // In turn: nothing published, a failed answer, a blank hash, the hash of the running build in
    // upper case, and an unreadable body. None of them is worth telling the player about.
    const std::string silent[] = {
        R"({"success":true,"exists":false})",
        R"({"success":false,"exists":true,"hash":"00"})",
        R"({"success":true,"exists":true,"hash":"  "})",
        R"({"success":true,"exists":true,"hash":")" + core::toUpper(runningHash) + R"("})",
        "not json",
    };
    for (const auto& a : silent) {
        {
            std::lock_guard<std::mutex> lock(mu);
            answer = a;
        }
        // Called directly with no delay, so it has finished by the time the records are read.
        launcher::checkSelfUpdateInBackground(app, settings, token);
        EXPECT_TRUE(ctx.all().empty()) << a;
        EXPECT_FALSE(app.selfUpdateLocked());
    }

    {
        std::lock_guard<std::mutex> lock(mu);
        // The name announced contains a folder, whereas the staged path checked below has only its
        // last part. The hash is that of "good", which the served bytes do not match.
        answer = R"({"success":true,"exists":true,"fileName":"folder\\Tavrin.exe","hash":")" + sha256Hex("good") +
                 R"("})";
    }
    launcher::checkSelfUpdateInBackground(app, settings, token);
    auto records = ctx.all();
    // At least the record that takes the lock and the one that releases it.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.front()["message"], "Đang cập nhật launcher...");
    EXPECT_EQ(records.front()["lock"], true);
    EXPECT_EQ(records.back()["phase"], "self-update-error");
    EXPECT_EQ(records.back()["lock"], false);
    EXPECT_EQ(records.back()["message"], "Tự cập nhật launcher thất bại: hash launcher mới không khớp");
    EXPECT_FALSE(app.selfUpdateLocked());
    EXPECT_FALSE(fs::exists(dir / "data" / "self-update" / "Tavrin.exe.new"));
    EXPECT_EQ(ctx.quits, 0);
    fs::remove_all(dir);
}

// {no key built in, key built in} x the ways a check answer can be signed:
// a build that cannot be trusted is never requested, and the player reads
// why. The download always serves bytes that differ from the announced hash,
// so a build that got past the signature ends in "hash launcher mới không khớp"
// and nothing is ever launched.
TEST(SelfUpdate, SignedBuildsTable) {
    using game::testing::TestUpdateKey;
    // Two key pairs from different seeds: a signature by `other` is well formed but does not
    // verify under `key`.
    const TestUpdateKey key, other(game::testing::kOtherUpdateKeySeed);
    // A fixed clock makes the expiry edge exact: now + 60 is still valid, while an expiry equal to
    // now counts as expired.
    const int64_t now = 1'800'000'000;
    const std::string hash = core::toUpper(sha256Hex("new build"));
    const std::string otherHash = core::toUpper(sha256Hex("another build"));
    // Version 10, so accepting it raises the stored version to 10.
    const std::string signedOk = key.signLauncher("Tavrin.exe", hash, 10, now + 60);

    const std::string downloaded = "Tự cập nhật launcher thất bại: hash launcher mới không khớp";
    const std::string invalid = "Tự cập nhật launcher thất bại: chữ ký không hợp lệ";
    // Row order matters. With a key, "signed" must come first, because its accepted version 10 is
    // what makes version 9 too old later. Without a key every row ends in the download, since the
    // signature is not consulted, not even a malformed one.
    const struct {
        const char* name;
        std::string answerHash;
        std::string signature;
        std::string withoutKey, withKey;  // the last record's message
    } cells[] = {
        {"signed", hash, signedOk, downloaded, downloaded},
        {"unsigned", hash, "", downloaded, invalid + ": không có chữ ký"},
        {"malformed", hash, "tavrin-signature-v1\nversion: x\n", downloaded, invalid + ": sai định dạng chữ ký"},
        {"tampered file hash", otherHash, signedOk, downloaded, invalid},
        {"expired", hash, key.signLauncher("Tavrin.exe", hash, 10, now), downloaded,
         "Tự cập nhật launcher thất bại: bản cập nhật đã hết hạn"},
        {"older version", hash, key.signLauncher("Tavrin.exe", hash, 9, now + 60), downloaded,
         "Tự cập nhật launcher thất bại: bản cập nhật cũ hơn bản đã nhận (phiên bản 9 < 10)"},
        {"another key", hash, other.signLauncher("Tavrin.exe", hash, 10, now + 60), downloaded, invalid},
        {"another file name", hash, key.signLauncher("Other.exe", hash, 10, now + 60), downloaded, invalid},
    };

    for (bool keyBuiltIn : {false, true}) {
        // One user data folder per build: "older version" follows "signed".
        auto dir = freshDir(keyBuiltIn ? "tavrin-selfupdate-keyed" : "tavrin-selfupdate-plain");
        auto exe = dir / "tavrin";
        std::ofstream(exe) << "running build";
        for (const auto& c : cells) {
            // A new portal and launcher for each cell keep download counts and records from
            // carrying over; only the folder is shared.
            TestPortal portal;
            std::atomic<int> downloads{0};
            const std::string answer = core::dumpJson({{"success", true},
                                                       {"exists", true},
                                                       {"fileName", "Tavrin.exe"},
                                                       {"hash", c.answerHash},
                                                       {"signature", c.signature}});
            portal.server.Get("/api/client-update/check", [&](const httplib::Request&, httplib::Response& res) {
                res.set_content(answer, "application/json");
            });
            portal.server.Get("/api/client-update/download", [&](const httplib::Request&, httplib::Response& res) {
                ++downloads;
                res.set_content("tampered bytes", "application/octet-stream");
            });
            TestLauncher rig(portal.base());
            launcher::App& app = rig.app;
            RecordingContext& ctx = rig.ctx;
            launcher::SelfUpdateSettings settings = immediateSettings(dir, exe);
            settings.clock = [now] { return now; };
            // The second pass differs from the first in this setting alone.
            if (keyBuiltIn) settings.updatePublicKey = key.publicKeyBase64();
            core::CancelToken token;
            launcher::checkSelfUpdateInBackground(app, settings, token);

            const std::string& want = keyBuiltIn ? c.withKey : c.withoutKey;
            const std::string where = std::string(c.name) + (keyBuiltIn ? ", key built in" : ", no key");
            auto records = ctx.all();
            ASSERT_FALSE(records.empty()) << where;
            EXPECT_EQ(records.back()["phase"], "self-update-error") << where;
            EXPECT_EQ(records.back()["message"], want) << where;
            EXPECT_EQ(records.back()["lock"], false) << where;
            // The hash mismatch can only show after a download, so that message goes with one
            // request and a refused signature with none.
            EXPECT_EQ(downloads.load(), want == downloaded ? 1 : 0) << where;
            if (want != downloaded) {
                // The error is the only record: the signature is checked before the record that
                // announces the update and takes the lock.
                EXPECT_EQ(records.size(), 1u) << where;  // never locked
            }
            EXPECT_FALSE(app.selfUpdateLocked()) << where;
            EXPECT_EQ(ctx.quits, 0) << where;
        }
        fs::remove_all(dir);
    }
}

}  // namespace
