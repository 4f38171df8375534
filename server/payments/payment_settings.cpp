/*
 * Converts the payment settings between their record, the JSON the console reads and the
 * key-by-key form in the settings store, and builds the QR image address for a transfer. Loading
 * starts from the record's defaults and lays over them the stored values of the expected JSON
 * type, so a missing or mistyped key leaves its default standing. Saving reuses the console JSON
 * after swapping its secret fields for the digest. The key strings must therefore agree between
 * toJson and loadPaymentSettings, or a setting is written but not read back.
 */
#include "server/payments/payment_settings.h"

#include "core/url.h"

namespace payments {

namespace {
const char* kScope = "payment";
}

// The secret field goes out as an empty string, and whether a key exists is told only by the
// digest being non-empty.
core::Json PaymentSettings::toJson() const {
    core::Json rows = core::Json::array();
    for (const auto& r : table) rows.push_back({{"amount", r.amount}, {"xu", r.xu}, {"knb", r.knb}});
    return core::Json{{"payment_bank_code", bankCode},
                      {"payment_bank_account", bankAccount},
                      {"payment_bank_name", bankName},
                      {"payment_bank_holder", bankHolder},
                      {"payment_bank_template", bankTemplate},
                      {"payment_card_enabled", cardEnabled},
                      {"payment_bank_enabled", bankEnabled},
                      {"payment_callback_secret", ""},
                      {"payment_callback_secret_set", !secretDigest.empty()},
                      {"clear_payment_callback_secret", false},
                      {"payment_game_currency", currency},
                      {"payment_xu_column", xuColumn},
                      {"payment_knb_column", knbColumn},
                      {"payment_conversion_table", rows},
                      {"payment_bonus_enabled", bonus.enabled},
                      {"payment_bonus_min_amount", bonus.minAmount},
                      {"payment_bonus_type", bonus.type},
                      {"payment_bonus_value", bonus.value}};
}

// A failed store read gives the plain defaults, and the caller gets no error.
PaymentSettings loadPaymentSettings(settings::SettingsStore& store) {
    PaymentSettings p;
    auto all = store.all(kScope);
    if (!all) return p;
    const core::Json& j = *all;
    auto str = [&](const char* k, std::string& out) {
        if (j.contains(k) && j[k].is_string()) out = j[k].get<std::string>();
    };
    auto flag = [&](const char* k, bool& out) {
        if (j.contains(k) && j[k].is_boolean()) out = j[k].get<bool>();
    };
    auto num = [&](const char* k, int64_t& out) {
        if (j.contains(k) && j[k].is_number_integer()) out = j[k].get<int64_t>();
    };
    str("payment_bank_code", p.bankCode);
    str("payment_bank_account", p.bankAccount);
    str("payment_bank_name", p.bankName);
    str("payment_bank_holder", p.bankHolder);
    str("payment_bank_template", p.bankTemplate);
    flag("payment_card_enabled", p.cardEnabled);
    flag("payment_bank_enabled", p.bankEnabled);
    str("payment_game_currency", p.currency);
    str("payment_xu_column", p.xuColumn);
    str("payment_knb_column", p.knbColumn);
    flag("payment_bonus_enabled", p.bonus.enabled);
    num("payment_bonus_min_amount", p.bonus.minAmount);
    str("payment_bonus_type", p.bonus.type);
    num("payment_bonus_value", p.bonus.value);
    str("payment_callback_secret_digest", p.secretDigest);
    // An empty or non-array table is ignored, which keeps the default rows. The clear is needed
    // because the record already holds those rows.
    if (j.contains("payment_conversion_table") && j["payment_conversion_table"].is_array() &&
        !j["payment_conversion_table"].empty()) {
        p.table.clear();
        for (const auto& r : j["payment_conversion_table"])
            p.table.push_back({r.value("amount", int64_t(0)), r.value("xu", int64_t(0)), r.value("knb", int64_t(0))});
    }
    return p;
}

core::Status savePaymentSettings(settings::SettingsStore& store, const PaymentSettings& p) {
    core::Json j = p.toJson();
    // These three fields serve the console form only. The digest has to be added by hand because
    // toJson leaves it out.
    j.erase("payment_callback_secret");
    j.erase("payment_callback_secret_set");
    j.erase("clear_payment_callback_secret");
    j["payment_callback_secret_digest"] = p.secretDigest;
    // The first failed write ends the loop and is returned; the remaining keys are not attempted.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (auto e = store.set(kScope, it.key(), it.value())) return e;
    return std::nullopt;
}

// Gives an empty string until both bank code and account are set. With amount 50000 and content
// "ABC" the address ends in "&amount=50000&des=ABC"; a zero or negative amount, or empty content,
// drops its parameter.
std::string vietQrUrl(const PaymentSettings& p, int64_t amount, const std::string& content) {
    if (!p.bankReady()) return "";
    std::string url = "https://qr.sepay.vn/img?bank=" + core::percentEncode(p.bankCode) +
                      "&acc=" + core::percentEncode(p.bankAccount) +
                      "&template=" + core::percentEncode(p.bankTemplate.empty() ? "compact" : p.bankTemplate);
    if (amount > 0) url += "&amount=" + std::to_string(amount);
    if (!content.empty()) url += "&des=" + core::percentEncode(content);
    return url;
}

}  // namespace payments
