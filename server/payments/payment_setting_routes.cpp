// GET and PUT /admin/payment-settings, with the callback address to give SePay.
#include <set>

#include "core/sha256.h"
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/http/fields.h"
#include "server/payments/payment_settings.h"

namespace portal {

namespace {

// The path must match the one registered for the callback route, with /api in front.
std::string callbackUrl(Services& s, Ctx& c) { return s.publicOrigin(c.req) + "/api/payment/sepay/callback"; }

Reply get(Services& s, Ctx& c) {
    auto p = payments::loadPaymentSettings(s.settings);
    return ok({{"settings", p.toJson()}, {"callbackUrl", callbackUrl(s, c)}});
}

bool validColumn(const std::string& c) { return c == "nExtPoint1" || c == "nExtPoint2"; }

// Keys the request leaves out keep their stored values.
Reply put(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    // p is a working copy. The early returns below simply drop it, so a refused request changes
    // nothing that is stored.
    auto p = payments::loadPaymentSettings(s.settings);
    Fields f(*body);
    // Writes to out only when the field yields a value, so a key left out keeps what was loaded.
    auto text = [&](const char* key, std::string& out) {
        if (auto v = f.text(key, false, 200)) out = core::trim(*v);
    };
    text("payment_bank_code", p.bankCode);
    text("payment_bank_account", p.bankAccount);
    text("payment_bank_name", p.bankName);
    text("payment_bank_holder", p.bankHolder);
    text("payment_bank_template", p.bankTemplate);
    // A blank template is never saved; it falls back to "compact".
    if (p.bankTemplate.empty()) p.bankTemplate = "compact";
    if (auto v = f.flag("payment_card_enabled")) p.cardEnabled = *v;
    if (auto v = f.flag("payment_bank_enabled")) p.bankEnabled = *v;
    if (auto v = f.flag("payment_bonus_enabled")) p.bonus.enabled = *v;
    if (auto v = f.integer("payment_bonus_min_amount", false, 0, 1'000'000'000)) p.bonus.minAmount = *v;
    if (auto v = f.integer("payment_bonus_value", false, 0, 1'000'000'000)) p.bonus.value = *v;
    auto secret = f.text("payment_callback_secret", false, 300);
    auto clear = f.flag("clear_payment_callback_secret");
    auto currency = f.text("payment_game_currency", false, 10);
    auto xuColumn = f.text("payment_xu_column", false, 20);
    auto knbColumn = f.text("payment_knb_column", false, 20);
    auto bonusType = f.text("payment_bonus_type", false, 20);
    // One check covers all the reads above, including those already copied into p. The fields held
    // back as optionals need further checks on their values, which follow.
    if (!f.ok()) return invalidField(f.firstBad());

    if (currency) {
        // Currency is trimmed and lower-cased first, so " KNB " is accepted as "knb". The column
        // names and bonus type below must match exactly.
        std::string cur = core::toLower(core::trim(*currency));
        if (cur != "xu" && cur != "knb") return invalidField("payment_game_currency");
        p.currency = cur;
    }
    if (xuColumn) {
        if (!validColumn(*xuColumn)) return invalidField("payment_xu_column");
        p.xuColumn = *xuColumn;
    }
    if (knbColumn) {
        if (!validColumn(*knbColumn)) return invalidField("payment_knb_column");
        p.knbColumn = *knbColumn;
    }
    if (bonusType) {
        if (*bonusType != "percent" && *bonusType != "fixed") return invalidField("payment_bonus_type");
        p.bonus.type = *bonusType;
    }
    // Checked on the merged settings, not just on what was sent. With a stored fixed bonus of
    // 5000, a request that only switches the type to percent is refused. The top value, 1000
    // percent, is ten times the base.
    if (p.bonus.type == "percent" && p.bonus.value > 1000) return invalidField("payment_bonus_value");
    if (body->contains("payment_conversion_table")) {
        const auto& rows = (*body)["payment_conversion_table"];
        if (!rows.is_array() || rows.size() > 50) return invalidField("payment_conversion_table");
        std::vector<payments::ConversionRow> table;
        std::set<int64_t> seen;
        for (const auto& row : rows) {
            if (!row.is_object()) return invalidField("payment_conversion_table");
            Fields rf(row);
            auto amount = rf.integer("amount", true, 1000, 1'000'000'000);
            auto xu = rf.integer("xu", false, 0, 1'000'000'000);
            auto knb = rf.integer("knb", false, 0, 1'000'000'000);
            // rf.ok() has to be tested first, because *amount holds a value only when the row read
            // cleanly. The insert fails on a repeated amount, so each amount has one row.
            if (!rf.ok() || !seen.insert(*amount).second) return invalidField("payment_conversion_table");
            table.push_back({*amount, xu.value_or(0), knb.value_or(0)});
        }
        // An empty array restores the default table. Storing an empty one would make convert
        // return nullopt for every payment.
        p.table = table.empty() ? payments::defaultConversionTable() : table;
    }
    // Clearing comes before the new key is set, so a request that does both ends up with the new
    // key. With the digest empty, the callback refuses every notification.
    if (clear.value_or(false)) p.secretDigest.clear();
    // A blank key counts as not sent and leaves the stored digest alone.
    if (secret && !core::trim(*secret).empty()) {
        std::string key = core::trim(*secret);
        if (key.size() < 8) return fail(400, "API key SePay quá ngắn");
        // The digest goes into the settings, not the key itself, so the key cannot be shown again
        // later. The callback trims and hashes the key it receives in the same way; change both
        // together.
        auto d = core::Sha256::of(key);
        p.secretDigest = core::toHex(d.data(), d.size());
    }
    // Saves the whole set in one transaction, so a failure partway does not leave old and new
    // settings mixed.
    auto st = s.db.transaction([&] { return payments::savePaymentSettings(s.settings, p); });
    if (st) return serverError();
    // The entry says that the settings changed but not which ones or to what.
    s.log.record(c.actor(), "update_payment_settings", "Cập nhật cấu hình nạp thẻ", c.address());
    return ok({{"message", "Đã lưu cấu hình nạp thẻ"}, {"settings", p.toJson()}, {"callbackUrl", callbackUrl(s, c)}});
}

}  // namespace

void registerPaymentSettingRoutes(Router& r, Services& s) {
    r.get("/admin/payment-settings", Access::Admin, [&s](Ctx& c) { return get(s, c); });
    r.put("/admin/payment-settings", Access::Admin, [&s](Ctx& c) { return put(s, c); });
}

}  // namespace portal
