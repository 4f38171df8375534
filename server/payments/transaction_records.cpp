/*
 * Shapes transaction rows into the JSON that players receive, one form for the history list and
 * one for an open bank order. The history form adjusts the status for display and leaves the row
 * as it is. The order form joins the row with the current bank settings. In both, gameAmount
 * already includes bonusAmount, so the two must not be added again.
 */
#include "server/payments/transaction_records.h"

#include "server/users/user_json.h"

namespace payments {

core::Json transactionJson(const db::Row& r, int64_t now) {
    int64_t status = r.integer("status");
    // An order is overdue at the very second it expires: with expire_at 1000 and now 1000 it shows
    // as failed. Only pending orders are touched, and this must come before the mapping below, or
    // a paid order still waiting for its credit would show as failed once its time ran out.
    if (r.text("type") == "bank" && status == kPending && r.integer("expire_at") <= now) status = kFailed;
    // Paid and waiting for the game database: the player sees it pending.
    if (status == kCreditQueued) status = kPending;
    return core::Json{{"ID", r.integer("id")},
                      {"UserID", r.integer("user_id")},
                      {"Account", r.text("account")},
                      {"type", r.text("type")},
                      {"status", std::to_string(status)},
                      {"amountRequested", r.integer("amount_requested")},
                      {"amountActual", r.integer("amount_actual")},
                      {"gameAmount", r.integer("game_amount") + r.integer("bonus_amount")},
                      {"bonusAmount", r.integer("bonus_amount")},
                      {"gameCurrency", r.text("game_currency")},
                      {"transId", r.text("trans_id")},
                      {"createdAt", users::isoTime(r.integer("created_at"))}};
}

core::Json orderJson(const db::Row& r, const PaymentSettings& p) {
    std::string content = r.text("transfer_content");
    int64_t amount = r.integer("amount_requested");
    // Empty when the settings no longer name a bank code and account.
    std::string qr = vietQrUrl(p, amount, content);
    // The currency and its label come from the row, not from p, so an order keeps its own currency
    // after the setting changes.
    std::string currency = r.text("game_currency");
    return core::Json{{"transId", r.text("trans_id")},
                      {"expireTime", r.integer("expire_at")},
                      {"amount", amount},
                      {"qrUrl", qr},
                      {"bankInfo",
                       {{"bankName", p.bankName},
                        {"bankAccount", p.bankAccount},
                        {"bankHolder", p.bankHolder},
                        {"bankCode", p.bankCode},
                        {"transferContent", content},
                        {"qrUrl", qr}}},
                      {"gameAmount", r.integer("game_amount") + r.integer("bonus_amount")},
                      {"bonusAmount", r.integer("bonus_amount")},
                      {"gameCurrency", {{"code", currency}, {"label", currency == "knb" ? "KNB" : "Xu"}}}};
}

}  // namespace payments
