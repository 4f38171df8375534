// Drives the real tavrin-serve executable: start, the URL line, the protocol
// against a portal of the test's own on loopback, termination.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>

#include "core/json.h"
#include "core/testing/loopback_server.h"
#include "core/testing/temp_dir.h"
#include "core/file_hash.h"
#include "core/text.h"
#include "manifest/testing/test_update_key.h"
#include "platform/testing/child_process.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::ChildProcess;

constexpr auto kPatience = 60s;

using testing_support::TempDir;

// A portal that answers "/api/app-config" on a free loopback port, after
// `delay`.
class Portal {
public:
    explicit Portal(std::chrono::milliseconds delay = 0ms) {
        server_.server.Get("/api/app-config", [this, delay](const httplib::Request&, httplib::Response& res) {
            (void)server_.gate().waitFor(delay);
            core::Json answer = {{"success", true},
                                 {"config", {{"appTitle", "Máy chủ Thử"}, {"gameDownloadUrl", "http://127.0.0.1:9/full.zip"}}}};
            res.set_content(core::dumpJson(answer), "application/json");
        });
    }
    std::string apiBase() const { return server_.url("/api"); }

private:
    testing_support::LoopbackServer server_;
};

struct Launched {
    std::unique_ptr<ChildProcess> child;
    std::string line;
};

Launched launch(const TempDir& dir, std::vector<std::string> args, const std::string& program = TAVRIN_SERVE_PATH) {
    auto home = dir.path() / "home";
    std::filesystem::create_directories(home);
    auto child = ChildProcess::start(program, args, dir.path().string(),
                                     {{"HOME", home.string()},
                                      {"XDG_DATA_HOME", (home / "data").string()},
                                      {"XDG_CONFIG_HOME", (home / "config").string()},
                                      {"XDG_CACHE_HOME", (home / "cache").string()}});
    if (!child) {
        ADD_FAILURE() << child.error().text();
        return {};
    }
    Launched out{std::move(*child), {}};
    out.line = out.child->readLine(kPatience).value_or("");
    return out;
}

// The port and secret of the address tavrin-serve printed, when `line` is one.
std::optional<std::pair<int, std::string>> authAddress(const std::string& line) {
    std::smatch m;
    if (!std::regex_match(line, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/__shell/auth\?secret=([0-9a-f]{64}))")))
        return std::nullopt;
    return std::pair{std::stoi(m[1]), m[2].str()};
}

core::Json call(httplib::Client& client, const httplib::Headers& headers, const std::string& name) {
    auto res = client.Post("/__shell/call", headers, core::dumpJson({{"name", name}, {"args", core::Json::array()}}),
                           "application/json");
    if (!res) return "no answer";
    auto j = core::parseJson(res->body);
    return j ? *j : core::Json(res->body);
}

TEST(TavrinServe, ServesTheLauncherUntilTerminated) {
    Portal portal;
    TempDir dir;
    // The working folder's update.ini names the portal (the executable's
    // folder has neither update.ini nor .env). It is the first candidate, so a
    // portal on the built-in base (a developer's `make run`) is never asked.
    std::ofstream(dir.path() / "update.ini") << portal.apiBase() << "\n";

    Launched serve = launch(dir, {});
    ASSERT_TRUE(serve.child);
    auto address = authAddress(serve.line);
    ASSERT_TRUE(address) << serve.line;
    auto [port, secret] = *address;

    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    auto auth = client.Get(("/__shell/auth?secret=" + secret).c_str());
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->status, 303);
    std::string cookie = auth->get_header_value("Set-Cookie");
    ASSERT_EQ(cookie.rfind("tavrin_secret=" + secret + ";", 0), 0u) << cookie;
    httplib::Headers signedIn = {{"Cookie", cookie.substr(0, cookie.find(';'))}};

    auto anonymous = client.Get("/");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 403);
    auto home = client.Get("/", signedIn);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200);
    EXPECT_NE(home->body.find("/host-bridge.js"), std::string::npos);
    EXPECT_NE(home->body.find("window.__tavrinShell"), std::string::npos);
    auto bridge = client.Get("/host-bridge.js", signedIn);
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->status, 200);

    core::Json config = call(client, signedIn, "GetConfig");
    EXPECT_EQ(config["result"]["appTitle"], "Máy chủ Thử") << config.dump();
    EXPECT_EQ(config["result"]["downloadUrl"], "http://127.0.0.1:9/full.zip") << config.dump();
    EXPECT_EQ(call(client, signedIn, "GetApiBase"), (core::Json{{"result", portal.apiBase()}}));
    EXPECT_EQ(call(client, signedIn, "NoSuchOperation"),
              (core::Json{{"error", "unknown operation \"NoSuchOperation\""}}));

    serve.child->requestTermination();
    EXPECT_EQ(serve.child->waitForExit(kPatience), 0);
    // The URL line was the only output.
    EXPECT_EQ(serve.child->readLine(kPatience), std::nullopt);
}

// A page that loads while the start-up resolution still waits for the portal
// gets the bridge script once the resolution has ended, with the portal's
// base, never the built-in one.
TEST(TavrinServe, HandsOutTheBridgeScriptOnlyAfterTheFirstResolution) {
    Portal portal(3s);
    TempDir dir;
    std::ofstream(dir.path() / "update.ini") << portal.apiBase() << "\n";

    Launched serve = launch(dir, {});
    ASSERT_TRUE(serve.child);
    auto address = authAddress(serve.line);
    ASSERT_TRUE(address) << serve.line;
    httplib::Client client("127.0.0.1", address->first);
    client.set_read_timeout(60, 0);
    auto auth = client.Get(("/__shell/auth?secret=" + address->second).c_str());
    ASSERT_TRUE(auth);
    std::string cookie = auth->get_header_value("Set-Cookie");
    httplib::Headers signedIn = {{"Cookie", cookie.substr(0, cookie.find(';'))}};

    auto bridge = client.Get("/host-bridge.js", signedIn);
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->status, 200);
    EXPECT_NE(bridge->body.find("\"" + portal.apiBase() + "\""), std::string::npos) << bridge->body.substr(0, 400);
    EXPECT_EQ(call(client, signedIn, "GetApiBase"), (core::Json{{"result", portal.apiBase()}}));

    serve.child->requestTermination();
    EXPECT_EQ(serve.child->waitForExit(kPatience), 0);
}

TEST(TavrinServe, TakesPortAndSecretFromTheCommandLine) {
    // A port that was free a moment ago: listened on and closed again.
    int port = 0;
    {
        httplib::Server probe;
        port = probe.bind_to_any_port("127.0.0.1");
        std::thread listening([&] { probe.listen_after_bind(); });
        while (!probe.is_running()) std::this_thread::sleep_for(1ms);
        probe.stop();
        listening.join();
    }
    TempDir dir;
    Launched serve = launch(dir, {"--port", std::to_string(port), "--secret=Given-secret_1.~"});
    ASSERT_TRUE(serve.child);
    EXPECT_EQ(serve.line, "http://127.0.0.1:" + std::to_string(port) + "/__shell/auth?secret=Given-secret_1.~");
    serve.child->requestTermination();
    EXPECT_EQ(serve.child->waitForExit(kPatience), 0);
}

TEST(TavrinServe, RefusesDeeplyNestedCallArgumentsAndKeepsServing) {
    TempDir dir;
    Launched serve = launch(dir, {"--secret", "Deep-call-secret"});
    ASSERT_TRUE(serve.child);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(serve.line, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/.*)"))) << serve.line;
    httplib::Client client("127.0.0.1", std::stoi(m[1]));
    client.set_read_timeout(60, 0);
    httplib::Headers signedIn = {{"Cookie", "tavrin_secret=Deep-call-secret"}};

    // 150,000 levels (300 KB): parsed, copied or printed recursively this
    // overflows the stack.
    std::string deep = std::string(150000, '[') + std::string(150000, ']');
    auto res = client.Post("/__shell/call", signedIn, "{\"name\":\"CreateUpdateManifest\",\"args\":[" + deep + ",\"\"]}",
                           "application/json");
    ASSERT_TRUE(res) << "tavrin-serve died on a deeply nested call";
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(core::parseJson(res->body).value(), (core::Json{{"error", "invalid call: the body is not valid JSON"}}));
    EXPECT_EQ(call(client, signedIn, "NoSuchOperation"),
              (core::Json{{"error", "unknown operation \"NoSuchOperation\""}}));

    serve.child->requestTermination();
    EXPECT_EQ(serve.child->waitForExit(kPatience), 0);
}

TEST(TavrinServe, RefusesBadArguments) {
    TempDir dir;
    for (std::vector<std::string> args : {std::vector<std::string>{"--port", "70000"}, {"--secret", "a b"}, {"--bogus"},
                                          {"--port"}}) {
        Launched serve = launch(dir, args);
        ASSERT_TRUE(serve.child);
        EXPECT_EQ(serve.line, "");
        EXPECT_EQ(serve.child->waitForExit(kPatience), 2) << args[0];
    }
}

// A loopback port just released (a leaked probe socket would share the port
// with the portal through SO_REUSEPORT and swallow its connections).
int freePort() {
    const std::string base = testing_support::deadLoopbackBase();
    return std::stoi(base.substr(base.rfind(':') + 1));
}

// The real tavrin-portal on a free port with a fresh data folder (the demo
// world publishes a list.pak under "uploads/update"), signing with `keyFile`.
struct RealPortal {
    std::unique_ptr<ChildProcess> child;
    std::string apiBase;
    std::filesystem::path updateDir;
};

RealPortal startPortal(const TempDir& dir, const std::filesystem::path& keyFile) {
    const int port = freePort();
    RealPortal p;
    auto child = ChildProcess::start(TAVRIN_PORTAL_PATH,
                                     {"--listen", "127.0.0.1:" + std::to_string(port), "--data",
                                      (dir.path() / "portal").string(), "--fast-password-hash", "--signing-key",
                                      keyFile.string()},
                                     dir.path().string(),
                                     {{"TAVRIN_PORTAL_ADMIN_PASSWORD", "admin-thu-nghiem"},
                                      {"TAVRIN_PORTAL_PLAYER_PASSWORD", "player-thu-nghiem"}});
    if (!child) {
        ADD_FAILURE() << child.error().text();
        return p;
    }
    p.child = std::move(*child);
    for (int i = 0; i < 50; ++i) {
        auto line = p.child->readLine(kPatience);
        if (!line) break;
        if (line->rfind("tavrin-portal: http://", 0) == 0) {
            p.apiBase = "http://127.0.0.1:" + std::to_string(port) + "/api";
            break;
        }
    }
    p.updateDir = dir.path() / "portal" / "uploads" / "update";
    return p;
}

// Runs `tavrin-portal <command> <args>...` to its end; its exit status.
int runPortalCommand(const std::string& command, const std::vector<std::string>& args) {
    auto child = ChildProcess::start(TAVRIN_PORTAL_PATH, [&] {
        std::vector<std::string> a{command};
        a.insert(a.end(), args.begin(), args.end());
        return a;
    }());
    if (!child) return -1;
    while ((*child)->readLine(kPatience)) {
    }
    return (*child)->waitForExit(kPatience).value_or(-1);
}

// One launcher signed in through its printed address.
struct SignedInLauncher {
    Launched serve;
    std::unique_ptr<httplib::Client> client;
    httplib::Headers headers;

    SignedInLauncher(const TempDir& dir, const std::string& program) : serve(launch(dir, {}, program)) {
        auto address = authAddress(serve.line);
        if (!address) {
            ADD_FAILURE() << serve.line;
            return;
        }
        client = std::make_unique<httplib::Client>("127.0.0.1", address->first);
        client->set_read_timeout(60, 0);
        auto auth = client->Get(("/__shell/auth?secret=" + address->second).c_str());
        std::string cookie = auth ? auth->get_header_value("Set-Cookie") : "";
        headers = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    }
    core::Json checkUpdates() { return client ? call(*client, headers, "CheckUpdates")["result"] : core::Json(); }
};

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// {no key built in, key built in} x the ways list.pak can arrive: a build
// with the key refuses every manifest its key did not sign for now, and
// says why; a build without one checks updates as it always has.
TEST(TavrinServe, CheckUpdatesTableOverSignedManifests) {
    using game::testing::TestUpdateKey;
    TempDir dir;
    const auto keyFile = dir.path() / "update-signing.key", otherKey = dir.path() / "other.key";
    std::ofstream(keyFile) << TestUpdateKey().secretKeyFile();
    std::ofstream(otherKey) << TestUpdateKey(game::testing::kOtherUpdateKeySeed).secretKeyFile();
    RealPortal portal = startPortal(dir, keyFile);
    ASSERT_FALSE(portal.apiBase.empty());
    const auto pak = portal.updateDir / "list.pak", sig = portal.updateDir / "list.pak.sig";
    const std::string published = readAll(pak), publishedSig = readAll(sig);
    ASSERT_NE(published.find("game.exe|"), std::string::npos) << published;
    ASSERT_EQ(publishedSig.rfind("tavrin-signature-v1\nversion: ", 0), 0u) << publishedSig;
    const std::string publishedVersion = publishedSig.substr(29, publishedSig.find('\n', 29) - 29);

    TempDir plainDir, keyedDir;
    for (const TempDir* d : {&plainDir, &keyedDir}) std::ofstream(d->path() / "update.ini") << portal.apiBase << "\n";
    SignedInLauncher plain(plainDir, TAVRIN_SERVE_PATH), keyed(keyedDir, TAVRIN_SERVE_TESTKEY_PATH);

    std::string tamperedByte = published;
    tamperedByte[published.find("game.exe")] = 'G';
    std::string tamperedHash = published;
    size_t h = published.find('|') + 1;
    tamperedHash[h] = tamperedHash[h] == 'A' ? 'B' : 'A';

    const std::string refused = "Không tải được list.pak: ";
    const struct {
        const char* name;
        std::string manifest;
        std::vector<std::string> sign;  // `tavrin-portal sign` arguments; empty: the published signature
        bool removeSignature;
        std::string signature;          // written as it is when given (the sign command refuses a past expiry)
        std::string keyedMessage;       // empty: the check completes
    } cells[] = {
        {"signed", published, {}, false, {}, ""},
        {"unsigned", published, {}, true, {}, refused + "chữ ký không hợp lệ: không có chữ ký"},
        {"tampered manifest byte", tamperedByte, {}, false, {}, refused + "chữ ký không hợp lệ"},
        {"tampered file hash", tamperedHash, {}, false, {}, refused + "chữ ký không hợp lệ"},
        {"expired", published, {}, false, TestUpdateKey().signManifest(published, std::stoll(publishedVersion), 1000000000),
         refused + "bản cập nhật đã hết hạn"},
        {"older version", published, {"--key", keyFile.string(), "--version", "5"}, false, {},
         refused + "bản cập nhật cũ hơn bản đã nhận (phiên bản 5 < " + publishedVersion + ")"},
        {"signature from another key", published, {"--key", otherKey.string()}, false, {}, refused + "chữ ký không hợp lệ"},
        {"signed again", published, {"--key", keyFile.string()}, false, {}, ""},
    };
    for (const auto& c : cells) {
        std::ofstream(pak, std::ios::binary | std::ios::trunc) << c.manifest;
        std::ofstream(sig, std::ios::binary | std::ios::trunc) << (c.signature.empty() ? publishedSig : c.signature);
        if (!c.sign.empty()) {
            std::vector<std::string> args{pak.string()};
            args.insert(args.end(), c.sign.begin(), c.sign.end());
            ASSERT_EQ(runPortalCommand("sign", args), 0) << c.name;
        }
        if (c.removeSignature) std::filesystem::remove(sig);

        core::Json withoutKey = plain.checkUpdates();
        EXPECT_FALSE(withoutKey.contains("message")) << c.name << ": " << withoutKey.dump();
        EXPECT_EQ(withoutKey["total"], 4) << c.name;

        core::Json withKey = keyed.checkUpdates();
        if (c.keyedMessage.empty()) {
            EXPECT_FALSE(withKey.contains("message")) << c.name << ": " << withKey.dump();
            EXPECT_EQ(withKey["total"], 4) << c.name;
            EXPECT_EQ(withKey["updates"].size(), withoutKey["updates"].size()) << c.name;
        } else {
            EXPECT_EQ(withKey["message"], c.keyedMessage) << c.name;
            EXPECT_EQ(withKey["updates"], core::Json::array()) << c.name;
            EXPECT_FALSE(withKey.contains("total")) << c.name;
        }
    }
}

// The operator's commands: a key pair whose secret half only its owner reads
// and which is never overwritten, and signatures the launcher's check takes.
TEST(TavrinServe, PortalKeygenAndSignCommands) {
    TempDir dir;
    const auto keys = dir.path() / "keys";
    ASSERT_EQ(runPortalCommand("keygen", {"--out", keys.string()}), 0);
    const auto secret = keys / "update-signing.key";
    EXPECT_EQ(std::filesystem::status(secret).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string secretBefore = readAll(secret);
    EXPECT_EQ(runPortalCommand("keygen", {"--out", keys.string()}), 1);
    EXPECT_EQ(readAll(secret), secretBefore);
    const std::string pub = core::trim(readAll(keys / "update-signing.pub"));
    ASSERT_EQ(pub.size(), 44u);

    const auto pak = dir.path() / "list.pak", exe = dir.path() / "Tavrin.exe";
    std::ofstream(pak) << "game.exe|" << std::string(64, 'A') << "|3\n";
    std::ofstream(exe) << "launcher";
    ASSERT_EQ(runPortalCommand("sign", {pak.string(), "--key", secret.string(), "--version", "42"}), 0);
    ASSERT_EQ(runPortalCommand("sign", {exe.string(), "--key", secret.string()}), 0);
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    auto manifest = game::checkManifestSignature({pub, now, 0}, readAll(dir.path() / "list.pak.sig"), readAll(pak));
    ASSERT_TRUE(manifest) << manifest.error().text();
    EXPECT_EQ(*manifest, 42);
    auto launcherBuild = game::checkLauncherSignature({pub, now, 0}, readAll(dir.path() / "Tavrin.exe.sig"),
                                                      "Tavrin.exe", *core::sha256FileHex(exe));
    EXPECT_TRUE(launcherBuild) << launcherBuild.error().text();
    EXPECT_EQ(runPortalCommand("sign", {pak.string()}), 2);  // no key named
}

}  // namespace
