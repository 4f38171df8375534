// Request bodies nested deeper than the JSON reader accepts are refused as bad
// data; the server keeps serving.
#include <gtest/gtest.h>

#include "server/testing/portal_fixture.h"

namespace portal::test {
namespace {

using DeepJsonTest = PortalFixture;

TEST_F(DeepJsonTest, DeeplyNestedBodyIsRefusedAndTheServerKeepsServing) {
    std::string admin = loginAdmin();
    // {"x":[[…60,000 levels…]]}: about 120 KB, far under the body limit.
    std::string deep = "{\"x\":" + std::string(60000, '[') + std::string(60000, ']') + "}";
    auto r = client().Patch("/api/admin/config-settings", auth(admin), deep, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(body(r).value("message", ""), "Dữ liệu gửi lên không hợp lệ");

    auto after = get("/api/admin/config-settings", admin);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
    EXPECT_FALSE(body(after)["config"].contains("x"));
}

}  // namespace
}  // namespace portal::test
