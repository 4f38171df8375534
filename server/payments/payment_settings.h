#pragma once
// The payment settings record ("payment" scope) with its defaults, and the
// SePay API key, of which only the SHA-256 is kept.
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "server/payments/conversion.h"
#include "server/settings/settings_store.h"

namespace payments {

struct PaymentSettings {
    std::string bankCode, bankAccount, bankName, bankHolder, bankTemplate = "compact";
    bool cardEnabled = true, bankEnabled = true;
    std::string currency = "xu";  // "xu" or "knb"
    std::string xuColumn = "nExtPoint1", knbColumn = "nExtPoint2";
    std::vector<ConversionRow> table = defaultConversionTable();
    Bonus bonus;
    std::string secretDigest;  // hex SHA-256 of the SePay key; empty when none

    bool knb() const { return currency == "knb"; }
    std::string creditColumn() const { return knb() ? knbColumn : xuColumn; }
    std::string currencyLabel() const { return knb() ? "KNB" : "Xu"; }
    bool bankReady() const { return !bankCode.empty() && !bankAccount.empty(); }
    // The record as the console reads it: never the key itself.
    core::Json toJson() const;
};

PaymentSettings loadPaymentSettings(settings::SettingsStore& store);
core::Status savePaymentSettings(settings::SettingsStore& store, const PaymentSettings& p);

// Address of a VietQR image for a transfer (empty amount/content allowed).
std::string vietQrUrl(const PaymentSettings& p, int64_t amount, const std::string& content);

}  // namespace payments
