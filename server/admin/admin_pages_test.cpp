#include "server/testing/portal_fixture.h"

namespace portal::test {

using AdminPagesTest = PortalFixture;

TEST_F(AdminPagesTest, FilesUploadListServeDelete) {
    std::string admin = loginAdmin();
    auto c = client();
    httplib::MultipartFormDataItems items{{"file", "noi dung", "../../huong-dan.txt", "text/plain"}};
    auto up = c.Post("/api/admin/files", auth(admin), items);
    ASSERT_EQ(up->status, 200) << up->body;
    auto files = body(get("/api/admin/files", admin))["files"];
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]["Name"], "huong-dan.txt");
    std::string path = files[0]["Path"];
    auto served = c.Get(path.c_str());
    EXPECT_EQ(served->body, "noi dung");
    EXPECT_EQ(served->get_header_value("Content-Disposition"), "attachment");
    EXPECT_EQ(send("DELETE", "/api/admin/files/" + std::to_string(int64_t(files[0]["ID"])), {}, admin)->status, 200);
    EXPECT_EQ(c.Get(path.c_str())->status, 404);
}

TEST_F(AdminPagesTest, LogsComeFromTheDatabaseAndSearch) {
    std::string admin = loginAdmin();
    send("PATCH", "/api/admin/settings", {{"key", "site_name"}, {"value", "Thiên Kiếm"}}, admin);
    auto logs = body(get("/api/admin/logs?q=site_name", admin))["logs"];
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["Account"], "admin");
    EXPECT_EQ(logs[0]["Action"], "update_setting");
    auto all = get("/api/admin/logs", admin);
    EXPECT_EQ(all->body.find(kAdminPassword), std::string::npos);
}

TEST_F(AdminPagesTest, CardsAndDashboard) {
    std::string admin = loginAdmin();
    auto add = send("POST", "/api/admin/cards", {{"cardName", "Thẻ Rồng"}, {"cardKey", "rong"}, {"rate", "90"},
                                                  {"status", "0"}},
                    admin);
    ASSERT_EQ(add->status, 200) << add->body;
    auto list = body(get("/api/admin/cards", admin))["list"];
    bool found = false;
    for (auto& c : list) found = found || c["cardKey"] == "RONG";
    EXPECT_TRUE(found);
    EXPECT_EQ(send("POST", "/api/admin/cards", {{"cardName", "X"}, {"cardKey", "Y"}, {"rate", 150}}, admin)->status, 400);
    auto dash = body(get("/api/admin/dashboard", admin));
    EXPECT_EQ(dash["totalUsers"], 1);
    EXPECT_EQ(dash["activeUsers"], 1);
    EXPECT_TRUE(dash["recentTransactions"].is_array());
}

}  // namespace portal::test
