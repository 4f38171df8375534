// An extra CA file adds issuers the client trusts; it never switches
// verification off.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "core/http_client.h"
#include "core/testing/temp_dir.h"

namespace core {
namespace {

// `name`.pem / `name`.key: a CA's certificate and key, made in `dir`.
void makeCa(const std::filesystem::path& dir, const std::string& name) {
    std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj '/CN=" + name + "' -keyout '" +
                      (dir / (name + ".key")).string() + "' -out '" + (dir / (name + ".pem")).string() +
                      "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// server.pem / server.key for 127.0.0.1, signed by `ca`.
void makeServerCertificate(const std::filesystem::path& dir, const std::string& ca) {
    auto p = [&](const char* f) { return "'" + (dir / f).string() + "'"; };
    std::ofstream(dir / "san.ext") << "subjectAltName=IP:127.0.0.1\n";
    std::string cmd = "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj '/CN=127.0.0.1' -keyout " + p("server.key") +
                      " -out " + p("server.csr") + " 2>/dev/null && openssl x509 -req -in " + p("server.csr") +
                      " -CA " + p((ca + ".pem").c_str()) + " -CAkey " + p((ca + ".key").c_str()) +
                      " -CAcreateserial -days 2 -extfile " + p("san.ext") + " -out " + p("server.pem") +
                      " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

class ExtraCaTest : public ::testing::Test {
protected:
    void SetUp() override {
        makeCa(dir.path(), "test-ca");
        makeCa(dir.path(), "other-ca");
        makeServerCertificate(dir.path(), "test-ca");
        server = std::make_unique<httplib::SSLServer>((dir.path() / "server.pem").c_str(),
                                                      (dir.path() / "server.key").c_str());
        ASSERT_TRUE(server->is_valid());
        server->Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->listen_after_bind(); });
        // A stop() before the accept loop runs would be lost.
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
    }
    Result<HttpResponse> fetch(HttpClient& client) {
        return client.send({.url = "https://127.0.0.1:" + std::to_string(port) + "/"}, CancelToken());
    }

    testing_support::TempDir dir;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
};

TEST_F(ExtraCaTest, TrustsTheServerOnlyWithItsIssuer) {
    auto plain = makeHttpClient();
    EXPECT_FALSE(fetch(*plain).ok()) << "a certificate from an unknown CA was accepted";

    auto wrong = makeHttpClient(HttpClientOptions{.extraCaFile = dir.path() / "other-ca.pem"});
    ASSERT_TRUE(wrong.ok()) << wrong.error().text();
    EXPECT_FALSE(fetch(**wrong).ok()) << "another CA's file let the server through";

    auto trusting = makeHttpClient(HttpClientOptions{.extraCaFile = dir.path() / "test-ca.pem"});
    ASSERT_TRUE(trusting.ok()) << trusting.error().text();
    auto r = fetch(**trusting);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "hello");
}

TEST(ExtraCa, AnUnusableFileIsAnError) {
    testing_support::TempDir dir;
    auto missing = makeHttpClient(HttpClientOptions{.extraCaFile = dir.path() / "missing.pem"});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(), "extra CA file " + (dir.path() / "missing.pem").string() + ": cannot be read");
    std::ofstream(dir.path() / "empty.pem") << "no certificate here\n";
    auto empty = makeHttpClient(HttpClientOptions{.extraCaFile = dir.path() / "empty.pem"});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().text(), "extra CA file " + (dir.path() / "empty.pem").string() + ": holds no PEM certificate");
}

}  // namespace
}  // namespace core
