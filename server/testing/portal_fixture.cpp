#include "server/testing/portal_fixture.h"

#include "core/testing/temp_dir.h"

namespace portal::test {

PortalOptions testPortalOptions(const std::filesystem::path& dataDir) {
    PortalOptions o;
    o.port = 0;
    o.dataDir = dataDir;
    o.fastPasswordHash = true;
    o.adminPassword = kAdminPassword;
    o.playerPassword = kPlayerPassword;
    return o;
}

void PortalFixture::SetUp() {
    dataDir = testing_support::makeUniqueTempDir("tavrin-portal-test-");
    auto testDb = TestDatabase::create();
    ASSERT_TRUE(testDb.ok()) << testDb.error().text();
    database.emplace(std::move(*testDb));
    PortalOptions o = testPortalOptions(dataDir);
    o.database = database->target();
    o.clock = [this] { return now.load(); };
    configure(o);
    auto s = PortalServer::create(std::move(o));
    ASSERT_TRUE(s.ok()) << s.error().text();
    server = std::move(*s);
    auto p = server->bind();
    ASSERT_TRUE(p.ok()) << p.error().text();
    port = *p;
    thread_ = std::thread([this] { server->run(); });
}

void PortalFixture::TearDown() {
    if (server) server->stop();
    if (thread_.joinable()) thread_.join();
    server.reset();
    database.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

httplib::Client PortalFixture::client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(30, 0);
    c.set_read_timeout(60, 0);
    return c;
}

httplib::Headers PortalFixture::auth(const std::string& token) const {
    if (token.empty()) return {};
    return {{"Authorization", "Bearer " + token}};
}

httplib::Result PortalFixture::get(const std::string& path, const std::string& token) {
    return client().Get(path.c_str(), auth(token));
}

httplib::Result PortalFixture::send(const std::string& method, const std::string& path, const core::Json& body,
                                    const std::string& token) {
    auto c = client();
    std::string text = core::dumpJson(body);
    const char* type = "application/json";
    if (method == "POST") return c.Post(path.c_str(), auth(token), text, type);
    if (method == "PUT") return c.Put(path.c_str(), auth(token), text, type);
    if (method == "PATCH") return c.Patch(path.c_str(), auth(token), text, type);
    return c.Delete(path.c_str(), auth(token), text, type);
}

core::Json PortalFixture::body(const httplib::Result& r) {
    if (!r) return core::Json();
    auto j = core::parseJson(r->body);
    return j ? *j : core::Json();
}

std::string PortalFixture::loginAdmin(std::string* refresh) {
    auto r = send("POST", "/api/admin/login", {{"username", "admin"}, {"password", kAdminPassword}});
    auto j = body(r);
    EXPECT_EQ(j.value("success", false), true) << (r ? r->body : "no answer");
    if (refresh) *refresh = j.value("refreshToken", "");
    return j.value("token", "");
}

std::string PortalFixture::loginPlayer(const std::string& account, const std::string& password) {
    auto r = send("POST", "/api/auth/login", {{"account", account}, {"password", password}});
    auto j = body(r);
    EXPECT_EQ(j.value("success", false), true) << (r ? r->body : "no answer");
    return j.value("token", "");
}

}  // namespace portal::test
