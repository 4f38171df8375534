/*
 * Checks the conversion arithmetic directly, then drives the bank and card top-up over HTTP
 * through the portal fixture. The fixture tests begin with setUpBank, which saves the bank
 * settings and also stores the administrator login that demoPoint2 and later admin requests use.
 * The transfer tests then create an order as a player and send notifications carrying the transfer
 * content from the answer. They judge the result by the callback's outcome and by the demo
 * account's points before and after. Expiry is reached by moving the fixture's clock, not by
 * waiting.
 */
#include "server/payments/conversion.h"
#include "server/test/portal_fixture.h"

namespace portal::test {

// Covers both currencies, both bonus types and the bonus minimum. For 100000 in xu the base is
// 100: the fixed bonus adds its whole value of 5000, while 20 percent is taken of the base and
// adds 20. At 99000 the base is 99 and the bonus 0, because the amount is below the minimum of
// 100000.
TEST(PaymentsConversion, RowsScalingAndBonus) {
    const auto& table = payments::defaultConversionTable();
    payments::Bonus none;
    payments::Bonus fixed{true, 100000, "fixed", 5000};
    payments::Bonus percent{true, 100000, "percent", 20};
    struct {
        int64_t amount;
        bool knb;
        const payments::Bonus& bonus;
        int64_t base, extra;
    } cases[] = {{50000, false, none, 50, 0},    {50000, true, none, 5, 0},     {100000, false, fixed, 100, 5000},
                 {100000, false, percent, 100, 20}, {99000, false, percent, 99, 0}, {1000000, true, none, 100, 0}};
    for (const auto& c : cases) {
        auto got = payments::convert(table, c.amount, c.knb, c.bonus);
        // The result may be empty, so it has to be asserted before base and bonus are read.
        ASSERT_TRUE(got) << c.amount;
        EXPECT_EQ(got->base, c.base) << c.amount;
        EXPECT_EQ(got->bonus, c.extra) << c.amount;
    }
    // An amount the table cannot convert gives an empty result, not a zero credit; callers have to
    // tell the two apart.
    EXPECT_FALSE(payments::convert(table, 5000, false, none));
}

class PaymentsTest : public PortalFixture {
protected:
    // Sends no conversion table, so the expected credits below rest on the default rows. It also
    // fills the admin member, so it must run before demoPoint2. The function returns void because
    // ASSERT_EQ can only be used in such a function.
    void setUpBank(const std::string& key = "khoa-sepay-thu-nghiem") {
        admin = loginAdmin();
        auto r = send("PUT", "/api/admin/payment-settings",
                      {{"payment_bank_code", "MBBank"},
                       {"payment_bank_account", "0123456789012"},
                       {"payment_bank_name", "MB Bank"},
                       {"payment_bank_holder", "TAVRIN DEMO"},
                       {"payment_callback_secret", key},
                       {"payment_game_currency", "knb"},
                       {"payment_knb_column", "nExtPoint2"},
                       {"payment_bonus_enabled", true},
                       {"payment_bonus_min_amount", 100000},
                       {"payment_bonus_type", "percent"},
                       {"payment_bonus_value", 10}},
                      admin);
        ASSERT_EQ(r->status, 200) << r->body;
    }
    // Posts a transfer notification as the payment service would. The default key matches the one
    // setUpBank saves, so a test passes its own only to be refused.
    httplib::Result callback(const core::Json& b, const std::string& key = "khoa-sepay-thu-nghiem") {
        return client().Post("/api/payment/sepay/callback", {{"Authorization", "Apikey " + key}}, core::dumpJson(b),
                             "application/json");
    }
    // Reads the column that setUpBank selects for KNB, which makes it the balance a credit
    // changes. The result is -1 when the demo account is not in the list.
    int64_t demoPoint2() {
        auto users = body(get("/api/admin/users?q=demo", admin))["users"];
        for (auto& u : users)
            if (u["Account"] == "demo") return u["nExtPoint2"];
        return -1;
    }
    std::string admin;
};

TEST_F(PaymentsTest, SettingsNeverRevealTheKey) {
    setUpBank();
    auto r = get("/api/admin/payment-settings", admin);
    // Searches the raw body, so the key would be caught in whatever field it appeared.
    EXPECT_EQ(r->body.find("khoa-sepay-thu-nghiem"), std::string::npos);
    auto j = body(r);
    EXPECT_EQ(j["settings"]["payment_callback_secret_set"], true);
    EXPECT_EQ(j["settings"]["payment_callback_secret"], "");
    EXPECT_EQ(j["callbackUrl"], "http://127.0.0.1:" + std::to_string(port) + "/api/payment/sepay/callback");
    // A column name such as "Password" is refused with 400; the setting decides which account
    // column receives credits.
    EXPECT_EQ(send("PUT", "/api/admin/payment-settings", {{"payment_xu_column", "Password"}}, admin)->status, 400);
    // The clear flag works as the only field of a save.
    auto cleared = body(send("PUT", "/api/admin/payment-settings", {{"clear_payment_callback_secret", true}}, admin));
    EXPECT_EQ(cleared["settings"]["payment_callback_secret_set"], false);
}

// Takes one order from creation to credit, then repeats the notification and checks that points,
// counters, history and revenue reflect a single payment.
TEST_F(PaymentsTest, BankOrderThroughCallbackCreditsOnce) {
    setUpBank();
    std::string player = loginPlayer();
    int64_t before = demoPoint2();

    // The price is sent as a string here and as a number in other tests; both are accepted.
    auto created = send("POST", "/api/payment/bank/create", {{"price", "100000"}, {"server", 1}, {"bankKey", "default"}},
                        player);
    ASSERT_EQ(created->status, 200) << created->body;
    auto order = body(created);
    // The lifetime is 15 minutes, counted in seconds from the fixture's clock.
    EXPECT_EQ(order["expireTime"], now.load() + 15 * 60);
    EXPECT_EQ(order["gameAmount"], 11);  // 10 KNB + 10 % bonus
    std::string content = order["bankInfo"]["transferContent"];
    std::string transId = order["transId"];
    EXPECT_EQ(body(get("/api/payment/bank/active", player))["transId"], transId);

    // The transfer content is wrapped in other text, so the match has to find it inside the
    // message.
    core::Json hook{{"content", "MBVCB.123 " + content + " chuyen tien"}, {"transferAmount", 100000},
                    {"transferType", "in"}, {"accountNumber", "0123456789012"}, {"referenceCode", "FT2501"}};
    EXPECT_EQ(callback(hook, "sai-khoa")->status, 401);
    EXPECT_EQ(demoPoint2(), before);

    auto ok1 = callback(hook);
    ASSERT_EQ(ok1->status, 200) << ok1->body;
    EXPECT_EQ(body(ok1)["outcome"], "credited");
    EXPECT_EQ(demoPoint2(), before + 11);

    // The identical notification, with the same reference code, gets a 200 and the outcome
    // "duplicate". The points must stay at before + 11.
    auto again = callback(hook);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(body(again)["outcome"], "duplicate");
    EXPECT_EQ(demoPoint2(), before + 11);
    // Counted before the answer went out (the counter is bumped in the handler).
    auto metrics = get("/metrics")->body;
    // The newlines on both sides pin the whole metric line; without the last one, a total of 10
    // would match as well.
    EXPECT_NE(metrics.find("\ntavrin_portal_payments_credited_total 1\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("\ntavrin_portal_payments_credited_amount_total 100000\n"), std::string::npos);

    auto history = body(get("/api/payment/history?page=1&limit=20", player))["transactions"];
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[0]["transId"], transId);
    // The status is sent as text, and "1" is what a credited order shows.
    EXPECT_EQ(history[0]["status"], "1");
    EXPECT_EQ(history[0]["amountActual"], 100000);
    // Once paid, the order no longer counts as active.
    EXPECT_FALSE(body(get("/api/payment/bank/active", player))["success"]);

    auto me = body(get("/api/auth/me", player));
    // Both this field and the monthly revenue hold the 100000 transferred, not the 11 points
    // credited.
    EXPECT_EQ(me["user"]["TienThat"], 100000);
    auto dash = body(get("/api/admin/dashboard", admin));
    EXPECT_EQ(dash["monthlyRevenue"], 100000);
}

TEST_F(PaymentsTest, WrongAmountAndStrangersCreditNothing) {
    setUpBank();
    std::string player = loginPlayer();
    int64_t before = demoPoint2();
    auto order = body(send("POST", "/api/payments/qr", {{"amount", 50000}}, player));
    std::string content = order["bankInfo"]["transferContent"];
    // The content has the look of an order's transfer content but belongs to no order.
    auto unmatched = callback({{"content", "ung ho TAVRINZZZZZZZZ"}, {"transferAmount", 50000}, {"transferType", "in"},
                               {"accountNumber", "0123456789012"}, {"referenceCode", "R1"}});
    EXPECT_EQ(body(unmatched)["outcome"], "unmatched");
    // The content matches the open order, but 40000 arrives where 50000 was asked. Nothing is
    // credited and the order then shows status "3".
    auto wrong = callback({{"content", content}, {"transferAmount", 40000}, {"transferType", "in"},
                           {"accountNumber", "0123456789012"}, {"referenceCode", "R2"}});
    EXPECT_EQ(body(wrong)["outcome"], "wrong_amount");
    EXPECT_EQ(demoPoint2(), before);
    auto history = body(get("/api/payment/history", player))["transactions"];
    EXPECT_EQ(history[0]["status"], "3");
    // An amount that is not a number makes the request itself invalid, so the answer is 400 and
    // not an outcome.
    EXPECT_EQ(callback({{"content", content}, {"transferAmount", "nhiều"}, {"transferType", "in"},
                        {"referenceCode", "R3"}})->status,
              400);
}

TEST_F(PaymentsTest, NotificationWithoutReceivingAccountCreditsNothing) {
    setUpBank();
    std::string player = loginPlayer();
    int64_t before = demoPoint2();
    auto order = body(send("POST", "/api/payments/qr", {{"amount", 50000}}, player));
    std::string content = order["bankInfo"]["transferContent"];

    // A receiving account is configured: a notification that names none
    // cannot show the money reached it.
    int n = 0;
    // Covers the field left out, empty and blank. The null entry stands for leaving it out and is
    // never sent.
    for (const auto& account : {core::Json(), core::Json(""), core::Json("  ")}) {
        // Each round gets its own reference code (NA1, NA2, NA3), so that no round can be taken
        // for a repeat of the one before.
        core::Json hook{{"content", content}, {"transferAmount", 50000}, {"transferType", "in"},
                        {"referenceCode", "NA" + std::to_string(++n)}};
        if (!account.is_null()) hook["accountNumber"] = account;
        auto r = callback(hook);
        ASSERT_EQ(r->status, 200) << r->body;
        EXPECT_EQ(body(r)["outcome"], "wrong_account") << account.dump();
    }
    EXPECT_EQ(demoPoint2(), before);

    // The order has survived the three refusals: the same content with the right account is
    // credited.
    auto paid = callback({{"content", content}, {"transferAmount", 50000}, {"transferType", "in"},
                          {"accountNumber", "0123456789012"}, {"referenceCode", "NA-ok"}});
    EXPECT_EQ(body(paid)["outcome"], "credited");
}

TEST_F(PaymentsTest, OrdersExpireAndCanBeCancelled) {
    setUpBank();
    std::string player = loginPlayer();
    auto order = body(send("POST", "/api/payment/bank/create", {{"price", 20000}}, player));
    // One second past the 15-minute lifetime.
    now += 15 * 60 + 1;
    EXPECT_FALSE(body(get("/api/payment/bank/active", player))["success"]);
    EXPECT_EQ(body(get("/api/payment/history", player))["transactions"][0]["status"], "2");

    auto second = body(send("POST", "/api/payment/bank/create", {{"price", 20000}}, player));
    // The first cancel closes the order, so the second finds nothing open and gets 404.
    EXPECT_EQ(send("POST", "/api/payment/bank/cancel", {{"transId", second["transId"]}}, player)->status, 200);
    EXPECT_EQ(send("POST", "/api/payment/bank/cancel", {{"transId", second["transId"]}}, player)->status, 404);
    // 9000 is below the minimum of 10000. The line after it sends a valid price without a login
    // and gets 401.
    EXPECT_EQ(send("POST", "/api/payment/bank/create", {{"price", 9000}}, player)->status, 400);
    EXPECT_EQ(send("POST", "/api/payment/bank/create", {{"price", 20000}})->status, 401);
}

TEST_F(PaymentsTest, CardSubmissionIsPendingForAnOperator) {
    setUpBank();
    std::string player = loginPlayer();
    auto cfg = body(get("/api/payment/config"));
    ASSERT_FALSE(cfg["cards"].empty());
    std::string key = cfg["cards"][0]["cardKey"];
    EXPECT_EQ(cfg["banks"][0]["accountNumber"], "0123456789012");
    core::Json card{{"typecard", key}, {"seri", "12345678901"}, {"pin", "987654321012"}, {"price", 50000}, {"server", 1}};
    auto r = send("POST", "/api/payment/card", card, player);
    ASSERT_EQ(r->status, 200) << r->body;
    // The same type and serial number are refused as already submitted, even though the first card
    // is still pending.
    EXPECT_EQ(send("POST", "/api/payment/card", card, player)->status, 409);
    // Fails on length, four characters where five are needed, and on the letters. The serial is
    // checked before the duplicate lookup, hence this message and not a 409.
    card["seri"] = "12ab";
    EXPECT_EQ(body(send("POST", "/api/payment/card", card, player))["message"], "Số seri không hợp lệ");
    auto history = body(get("/api/payment/history", player))["transactions"];
    EXPECT_EQ(history[0]["type"], "card");
    // "0" is pending: submitting a card does not settle it.
    EXPECT_EQ(history[0]["status"], "0");
}

}  // namespace portal::test
