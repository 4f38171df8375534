// The payment settings tab's save, as the console sends it, drives the
// top-up page's configuration and what a SePay callback credits.
#include "server/testing/portal_fixture.h"

namespace portal::test {

class PaymentSettingsTest : public PortalFixture {
protected:
    // Every key of the tab's save body, with the rows it keeps.
    core::Json consoleSave(const std::string& secret) {
        // The currency is "knb" and the two columns are swapped against the record's defaults, so
        // a credit that ignored the saved values would land in the wrong column and fail the test.
        return {{"payment_bank_code", "DEMO"},
                {"payment_bank_account", "0987654321"},
                {"payment_bank_name", "Ngân hàng Thử Nghiệm"},
                {"payment_bank_holder", "TAVRIN THU NGHIEM"},
                {"payment_bank_template", "compact"},
                {"payment_card_enabled", false},
                {"payment_bank_enabled", true},
                {"payment_callback_secret", secret},
                {"clear_payment_callback_secret", false},
                {"payment_game_currency", "knb"},
                {"payment_xu_column", "nExtPoint2"},
                {"payment_knb_column", "nExtPoint1"},
                {"payment_conversion_table",
                 {{{"amount", 10000}, {"xu", 10}, {"knb", 1}}, {{"amount", 50000}, {"xu", 50}, {"knb", 7}}}},
                {"payment_bonus_enabled", true},
                {"payment_bonus_min_amount", 50000},
                {"payment_bonus_type", "fixed"},
                {"payment_bonus_value", 3}};
    }
    // Picks the row whose Account is exactly "demo" from the search result. Without such a row the
    // result is a JSON null, which the caller must rule out before reading fields.
    core::Json demoRow(const std::string& admin) {
        core::Json users = body(get("/api/admin/users?q=demo", admin))["users"];
        for (auto& u : users)
            if (u["Account"] == "demo") return u;
        return nullptr;
    }
};

// Follows one save through everything that depends on it: the settings read back, the public
// configuration, an order, the card switch and the final credit.
TEST_F(PaymentSettingsTest, ConsoleSaveDrivesTopUpConfigAndCallbackCredit) {
    std::string admin = loginAdmin();
    auto saved = send("PUT", "/api/admin/payment-settings", consoleSave("khoa-sepay-console"), admin);
    ASSERT_EQ(saved->status, 200) << saved->body;
    auto settings = body(saved)["settings"];
    EXPECT_EQ(settings["payment_callback_secret_set"], true);
    EXPECT_EQ(settings["payment_callback_secret"], "");
    EXPECT_EQ(settings["payment_conversion_table"].size(), 2u);
    // A separate read must match the save's own answer, which shows that the values were stored
    // and not merely echoed.
    EXPECT_EQ(body(get("/api/admin/payment-settings", admin))["settings"], settings);

    auto payment = body(get("/api/payment/config"))["payment"];
    EXPECT_EQ(payment["cardEnabled"], false);
    EXPECT_EQ(payment["bankEnabled"], true);
    EXPECT_EQ(payment["gameCurrency"], "knb");
    EXPECT_EQ(payment["gameCurrencyLabel"], "KNB");
    // The amounts offered to the player are the amount of each conversion row, in table order.
    EXPECT_EQ(payment["amountOptions"], core::Json::array({10000, 50000}));
    EXPECT_EQ(payment["conversionTable"][1], core::Json({{"amount", 50000}, {"xu", 50}, {"knb", 7}}));
    EXPECT_EQ(payment["bonus"], core::Json({{"enabled", true}, {"minAmount", 50000}, {"value", 3}, {"type", "fixed"}}));

    // A later save with the key field left empty keeps the key.
    ASSERT_EQ(send("PUT", "/api/admin/payment-settings", consoleSave(""), admin)->status, 200);

    std::string player = loginPlayer();
    // Taken before the callback, so that the credit can be checked as a difference whatever the
    // account held at the start.
    core::Json before = demoRow(admin);
    // The price equals the bonus minimum of 50000 and still earns the bonus, so the minimum is
    // inclusive.
    auto order = body(send("POST", "/api/payment/bank/create", {{"price", 50000}, {"bankKey", "default"}}, player));
    ASSERT_EQ(order["success"], true) << order.dump();
    EXPECT_EQ(order["gameAmount"], 10);  // 7 KNB and the fixed bonus of 3
    EXPECT_EQ(order["bonusAmount"], 3);
    // The handler checks the card switch before it looks up the card type, so the 403 does not
    // depend on which types exist.
    EXPECT_EQ(send("POST", "/api/payment/card",
                   {{"typecard", "KIMPHUONG"}, {"seri", "12345678901"}, {"pin", "987654321012"}, {"price", 50000}},
                   player)
                  ->status,
              403);

    // Uses the key from the first save although the second one sent an empty field. The transfer
    // content sits behind other text, and the account number is the configured one.
    auto credited = client().Post(
        "/api/payment/sepay/callback", {{"Authorization", "Apikey khoa-sepay-console"}},
        core::dumpJson({{"content", "CK " + order["bankInfo"]["transferContent"].get<std::string>()},
                        {"transferAmount", 50000},
                        {"transferType", "in"},
                        {"accountNumber", "0987654321"},
                        {"referenceCode", "FT-CONSOLE-1"}}),
        "application/json");
    ASSERT_EQ(credited->status, 200) << credited->body;
    EXPECT_EQ(body(credited)["outcome"], "credited");
    core::Json after = demoRow(admin);
    // Both lookups must have found a row before the point columns are read from them.
    ASSERT_TRUE(before.is_object() && after.is_object()) << before << after;
    // KNB goes to the column the operator chose for it; the other column is untouched.
    EXPECT_EQ(after["nExtPoint1"].get<int64_t>(), before["nExtPoint1"].get<int64_t>() + 10);
    EXPECT_EQ(after["nExtPoint2"], before["nExtPoint2"]);
}

// First stores a key, then clears it, and checks that the callback refuses the very key that was
// just valid.
TEST_F(PaymentSettingsTest, ClearingTheKeyLocksTheCallbackOut) {
    std::string admin = loginAdmin();
    ASSERT_EQ(send("PUT", "/api/admin/payment-settings", consoleSave("khoa-sepay-console"), admin)->status, 200);
    auto body1 = consoleSave("");
    // An empty key field alone means "keep the key", so this flag is what tells a removal from an
    // ordinary save.
    body1["clear_payment_callback_secret"] = true;
    auto cleared = body(send("PUT", "/api/admin/payment-settings", body1, admin));
    EXPECT_EQ(cleared["settings"]["payment_callback_secret_set"], false);
    auto refused = client().Post("/api/payment/sepay/callback", {{"Authorization", "Apikey khoa-sepay-console"}},
                                 core::dumpJson({{"content", "x"}, {"transferAmount", 1}, {"transferType", "in"}}),
                                 "application/json");
    EXPECT_EQ(refused->status, 401);
}

}  // namespace portal::test
