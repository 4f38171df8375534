// POST /payment/sepay/callback: SePay's transfer notification.
//
// Authenticated by "Authorization: Apikey <key>" against the stored key's
// digest (constant-time). Each referenceCode is processed once: the event
// row is written in the same database transaction as the credit, so a
// repeated notification credits nothing. Answers 200 with `success` true for
// every authenticated, well-formed notification, matched or not, so the
// sender does not retry; unmatched ones stay in payment_events for operators.
#include "core/sha256.h"
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/auth/password.h"
#include "server/http/fields.h"
#include "server/payments/payment_settings.h"
#include "server/payments/transaction_records.h"

namespace portal {

namespace {

// Keeps only ASCII letters and digits, in upper case, so spacing, punctuation and case do not
// affect the match: "nap 12-ab" becomes "NAP12AB".
std::string alnumUpper(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch >= 'a' && ch <= 'z') out.push_back(static_cast<char>(ch - 'a' + 'A'));
        else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) out.push_back(ch);
    }
    return out;
}

bool authorised(const payments::PaymentSettings& p, const std::string& header) {
    // With no key stored, every notification is refused before its header is looked at.
    if (p.secretDigest.empty()) return false;
    std::string h = core::trim(header);
    // 7 is the length of "apikey " with its space. The header must be longer than that, so at
    // least one character of key follows; the case of the scheme word is ignored.
    if (h.size() <= 7 || !core::iequals(h.substr(0, 7), "apikey ")) return false;
    // Must stay in step with the settings route, which stores the SHA-256 of the trimmed key
    // passed through the same toHex.
    auto d = core::Sha256::of(core::trim(h.substr(7)));
    return auth::constantTimeEquals(core::toHex(d.data(), d.size()), p.secretDigest);
}

struct Outcome {
    std::string code;     // stored in payment_events.outcome
    std::string message;  // answered to the sender
};

Reply callback(Services& s, Ctx& c) {
    auto p = payments::loadPaymentSettings(s.settings);
    if (!authorised(p, c.header("Authorization"))) return fail(401, "API key không hợp lệ");
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto content = f.text("content", true, 2000);
    auto amount = f.integer("transferAmount", true, 0, 100'000'000'000);
    auto type = f.text("transferType", true, 10);
    auto account = f.text("accountNumber", false, 64);
    auto reference = f.text("referenceCode", false, 128);
    if (!f.ok()) return invalidField(f.firstBad());
    std::string ref = core::trim(reference.value_or(""));
    // Falls back to the notification's id when referenceCode is missing or blank: id 123 gives
    // "sepay-123". Without either there is nothing to recognise a repeat by, so the request is
    // refused.
    if (ref.empty() && body->contains("id") && ((*body)["id"].is_number_integer() || (*body)["id"].is_string()))
        ref = "sepay-" + ((*body)["id"].is_string() ? (*body)["id"].get<std::string>() : (*body)["id"].dump());
    if (ref.empty()) return invalidField("referenceCode");
    // Returns before the transaction, so outgoing transfers leave no event row and no log entry.
    if (*type != "in") return ok({{"message", "Bỏ qua giao dịch tiền ra"}});

    Outcome outcome;
    // An empty Status means success. The repeat check, settlement, credit and event row have to
    // stay in one transaction: if a credit could commit without its event, the same notification
    // sent again would credit twice.
    auto st = s.db.transaction([&]() -> core::Status {
        auto seen = s.transactions.eventSeen(ref);
        if (!seen) return seen.error();
        if (*seen) {
            outcome = {"duplicate", "Giao dịch đã được xử lý trước đó"};
            return std::nullopt;
        }
        std::string accountNo = core::trim(account.value_or(""));
        std::optional<db::Row> order;
        // With a receiving account configured, a notification must name it:
        // one that names none cannot show the money reached it.
        if ((!accountNo.empty() || !p.bankAccount.empty()) && accountNo != p.bankAccount) {
            outcome = {"wrong_account", "Sai tài khoản nhận"};
        } else {
            // Both sides are normalised the same way, and the first open order whose transfer
            // content occurs in the text wins. "ck nap 12AB" becomes "CKNAP12AB", which contains
            // "NAP12AB".
            std::string haystack = alnumUpper(*content);
            auto open = s.transactions.openOrders();
            if (!open) return open.error();
            for (auto& r : *open)
                if (!r.text("transfer_content").empty() &&
                    haystack.find(alnumUpper(r.text("transfer_content"))) != std::string::npos) {
                    order = r;
                    break;
                }
            if (!order) outcome = {"unmatched", "Không tìm thấy đơn phù hợp"};
        }
        // The amount must equal the requested one exactly. A transfer of 99000 for an order of
        // 100000 settles the order as kWrongAmount and credits nothing.
        if (order && *amount != order->integer("amount_requested")) {
            if (auto e = s.transactions.settle(order->integer("id"), payments::kWrongAmount, *amount, ref, s.now()))
                return e;
            outcome = {"wrong_amount", "Sai số tiền, đơn chờ xử lý thủ công"};
        } else if (order) {
            if (auto e = s.transactions.settle(order->integer("id"), payments::kSuccess, *amount, ref, s.now()))
                return e;
            // Uses the amounts stored on the order and does not convert again, so a later change
            // to the table or bonus does not alter what this order pays out.
            int64_t credit = order->integer("game_amount") + order->integer("bonus_amount");
            // Any value other than nExtPoint2 goes to Point1.
            auto balance = order->text("credit_column") == "nExtPoint2" ? users::Balance::Point2 : users::Balance::Point1;
            if (auto e = s.users.credit(order->integer("user_id"), balance, credit, *amount)) return e;
            outcome = {"credited", "Đã cộng " + std::to_string(credit) + " vào tài khoản"};
        }
        // Reached by every outcome except a duplicate, so unmatched and wrong-account
        // notifications are recorded too, and a repeat of their reference counts as a duplicate.
        // transactionId stays empty unless an order matched.
        payments::PaymentEvent ev{ref, *content, accountNo, outcome.code, *amount, std::nullopt};
        if (order) ev.transactionId = order->integer("id");
        return s.transactions.recordEvent(ev, s.now());
    });
    // Here a set Status means failure. The metric and log entry come after this check, so neither
    // reports a credit from a failed transaction.
    if (st) return serverError();
    if (outcome.code == "credited") s.metrics.paymentCredited(*amount);
    if (outcome.code != "duplicate")
        s.log.record("sepay", "payment_callback", ref + ": " + outcome.code + " (" + std::to_string(*amount) + " VNĐ)",
                     c.address());
    return ok({{"message", outcome.message}, {"outcome", outcome.code}});
}

}  // namespace

void registerPaymentCallbackRoutes(Router& r, Services& s) {
    r.post("/payment/sepay/callback", Access::Public, [&s](Ctx& c) { return callback(s, c); });
}

}  // namespace portal
