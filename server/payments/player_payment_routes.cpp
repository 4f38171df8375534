// The top-up page: GET /payment/config, POST /payment/card,
// POST /payment/bank/create and /payments/qr, GET /payment/bank/active,
// POST /payment/bank/cancel, GET /payment/history.
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/auth/password.h"
#include "server/http/fields.h"
#include "server/http/paging.h"
#include "server/payments/payment_settings.h"
#include "server/payments/transaction_records.h"

namespace portal {

namespace {

using payments::PaymentSettings;

// The one receiving account has this fixed key. config hands it out, and createOrder accepts no
// other non-empty value.
const char* kBankKey = "default";

// Amounts and table rows come from the same loop, so entry n of one belongs to row n of the other.
// The bank list stays empty until a code and an account are set, and the card list may be empty
// too; only a failed card query is an error.
Reply config(Services& s) {
    auto p = payments::loadPaymentSettings(s.settings);
    core::Json table = core::Json::array(), amounts = core::Json::array();
    for (const auto& r : p.table) {
        table.push_back({{"amount", r.amount}, {"xu", r.xu}, {"knb", r.knb}});
        amounts.push_back(r.amount);
    }
    core::Json cards = core::Json::array();
    auto rows = s.cards.all();
    if (!rows) return serverError();
    for (const auto& r : *rows)
        cards.push_back({{"cardKey", r.text("card_key")},
                         {"cardName", r.text("card_name")},
                         {"rate", r.integer("rate")},
                         {"status", r.integer("status")}});
    core::Json banks = core::Json::array();
    if (p.bankReady())
        banks.push_back({{"bankKey", kBankKey},
                         {"bankName", p.bankName.empty() ? p.bankCode : p.bankName},
                         {"bankCode", p.bankCode},
                         {"accountNumber", p.bankAccount},
                         {"accountHolder", p.bankHolder},
                         {"status", 0}});
    return ok({{"payment",
                {{"cardEnabled", p.cardEnabled},
                 {"bankEnabled", p.bankEnabled},
                 {"sepayEnabled", false},
                 {"amountOptions", amounts},
                 {"conversionTable", table},
                 {"gameCurrency", p.currency},
                 {"gameCurrencyLabel", p.currencyLabel()},
                 {"bonus",
                  {{"enabled", p.bonus.enabled},
                   {"minAmount", p.bonus.minAmount},
                   {"value", p.bonus.value},
                   {"type", p.bonus.type}}}}},
               {"cards", cards},
               {"banks", banks}});
}

// Both length bounds are inclusive and only the ASCII digits 0 to 9 pass. Callers trim first,
// since a space would fail the check.
bool digitsBetween(const std::string& s, size_t lo, size_t hi) {
    if (s.size() < lo || s.size() > hi) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Records a card as submitted, together with the credit it would bring; no points are added here.
// The checks run from field shape through the card switch and card type to the serial, code, price
// and duplicate lookup, and the first failure decides the answer.
Reply submitCard(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto type = f.text("typecard", true, 40);
    auto serial = f.text("seri", true, 40);
    auto pin = f.text("pin", true, 40);
    auto price = f.integer("price", true, 0, 100'000'000);
    // The value is not used, but reading it lets a malformed or out-of-range one fail the f.ok()
    // check below.
    f.integer("server", false, 0, 1000);
    if (!f.ok()) return invalidField(f.firstBad());
    auto p = payments::loadPaymentSettings(s.settings);
    if (!p.cardEnabled) return fail(403, "Chức năng nạp thẻ cào đang tắt");
    // The result has two layers: the outer one is empty when the query failed, the inner one when
    // there is no usable card of this type.
    auto card = s.cards.open(*type);
    if (!card) return serverError();
    if (!*card) return fail(400, "Loại thẻ không hợp lệ hoặc đang bảo trì");
    std::string seri = core::trim(*serial), code = core::trim(*pin);
    if (!digitsBetween(seri, 5, 15)) return fail(400, "Số seri không hợp lệ");
    if (!digitsBetween(code, 5, 14)) return fail(400, "Mã thẻ không hợp lệ");
    if (*price < 10000) return fail(400, "Số tiền tối thiểu 10,000 VNĐ");
    // Looks up the trimmed serial, the same form that is stored, so added spaces do not make a
    // card look new.
    auto dup = s.transactions.cardSubmitted(*type, seri);
    if (!dup) return serverError();
    if (*dup) return fail(409, "Thẻ này đã được gửi trước đó");
    // The rate is a percentage of the face value, 100 when the row has none. At a rate of 80 a
    // 50000 card counts as 50000 * 80 / 100 = 40000. Multiplying first matters, because 80 / 100
    // alone is 0 in integers.
    int64_t received = *price * (*card)->integer("rate", 100) / 100;
    auto credit = payments::convert(p.table, received, p.knb(), p.bonus);
    std::string transId = "THE" + auth::randomFrom("0123456789", 10);
    // The face value is recorded as the amount, while base and bonus come from the reduced value.
    // If that value has no conversion, the card is still accepted and recorded with zero for both,
    // unlike a bank order.
    payments::NewCard submitted{{c.who->id, *price, credit ? credit->base : 0, credit ? credit->bonus : 0, p.currency,
                            p.creditColumn(), transId},
                           *type,
                           seri,
                           code};
    if (s.transactions.addCard(submitted, s.now())) return serverError();
    s.log.record(c.actor(), "card_submit",
                 "Gửi thẻ " + *type + " mệnh giá " + std::to_string(*price) + " (" + transId + ")", c.address());
    return ok({{"message", "Đã gửi thẻ, vui lòng chờ hệ thống xử lý"}, {"transId", transId}});
}

// Opens a transfer order; a still-open order of the same player is closed
// first so exactly one transfer content is live per player.
Reply createOrder(Services& s, Ctx& c, const char* amountKey) {
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    // The two routes that share this function name the amount differently, "price" or "amount";
    // the limits are the same.
    auto amount = f.integer(amountKey, true, 0, 1'000'000'000);
    auto bankKey = f.text("bankKey", false, 40);
    f.integer("server", false, 0, 1000);
    if (!f.ok()) return invalidField(f.firstBad());
    auto p = payments::loadPaymentSettings(s.settings);
    if (!p.bankEnabled) return fail(403, "Chức năng nạp ngân hàng đang tắt");
    if (!p.bankReady()) return fail(400, "Hệ thống chưa cấu hình tài khoản nhận tiền");
    // A missing or empty bankKey means the default account.
    if (bankKey && !bankKey->empty() && *bankKey != kBankKey) return fail(400, "Tài khoản nhận tiền không hợp lệ");
    if (*amount < 10000) return fail(400, "Số tiền tối thiểu 10,000 VNĐ");
    // The conversion is settled here: base, bonus, currency and column are written into the order,
    // so the credit shown for it later is read from the row and not worked out again.
    auto credit = payments::convert(p.table, *amount, p.knb(), p.bonus);
    if (!credit) return fail(400, "Số tiền không có trong bảng quy đổi");

    std::optional<db::Row> order;
    // Closing the old order and adding the new one share a transaction, so a failure should not
    // cost the player the open order without a replacement. The lambda hands the new row out
    // through the captured order variable.
    auto st = s.db.transaction([&]() -> core::Status {
        if (auto e = s.transactions.closeOpenOrders(c.who->id, s.now())) return e;
        // Limits the redraws to five; after that the transaction reports an error and the player
        // gets a server error.
        for (int attempt = 0; attempt < 5; ++attempt) {
            // The alphabet has no I, O, 0 or 1, which are easily confused when typed into a
            // transfer by hand. Eight draws from 32 symbols give 2^40 combinations.
            std::string content = "TAVRIN" + auth::randomFrom("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 8);
            std::string transId = "NH" + auth::randomFrom("0123456789", 12);
            payments::NewBankOrder o{
                {c.who->id, *amount, credit->base, credit->bonus, p.currency, p.creditColumn(), transId},
                content,
                kBankKey,
                s.now() + payments::kOrderLifetime};
            auto ins = s.transactions.addBankOrder(o, s.now());
            if (!ins) continue;  // a random value collided; draw again
            // The row is read back so that the answer is built from stored values by orderJson,
            // just as in activeOrder.
            auto row = s.transactions.byId(*ins);
            if (!row) return row.error();
            if (!*row) return core::Error("new order vanished");
            order = **row;
            return std::nullopt;
        }
        return core::Error("no free transfer content");
    });
    // A set status means an error here, since core::Status is empty on success.
    if (st || !order) return serverError();
    s.log.record(c.actor(), "bank_order",
                 "Tạo đơn chuyển khoản " + order->text("trans_id") + " số tiền " + std::to_string(*amount),
                 c.address());
    core::Json j = payments::orderJson(*order, p);
    j["message"] = "Tạo mã chuyển khoản thành công";
    return ok(j);
}

// Having no open order is a normal state for the page, so it is answered with 200 and success
// false.
Reply activeOrder(Services& s, Ctx& c) {
    auto row = s.transactions.activeOrder(c.who->id, s.now());
    if (!row) return serverError();
    if (!*row) return Reply{200, {{"success", false}, {"message", "Không có đơn chuyển khoản đang chờ"}}};
    return ok(payments::orderJson(**row, payments::loadPaymentSettings(s.settings)));
}

Reply cancelOrder(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto transId = f.text("transId", true, 64);
    if (!f.ok()) return invalidField(f.firstBad());
    // The player's id goes along with the transaction id. If no order is cancelled the answer is
    // 404, which is also what a second cancel gets.
    auto r = s.transactions.cancelOrder(c.who->id, *transId, s.now());
    if (!r) return serverError();
    if (!*r) return fail(404, "Không tìm thấy đơn đang chờ");
    s.log.record(c.actor(), "bank_cancel", "Huỷ đơn chuyển khoản " + *transId, c.address());
    return ok({{"message", "Đã hủy mã chuyển khoản"}});
}

Reply history(Services& s, Ctx& c) {
    Paging pg;
    if (auto bad = readPaging(c, pg, 100)) return *bad;
    auto rows = s.transactions.history(c.who->id, pg.limit, pg.offset());
    // The total is counted separately because rows holds one page only.
    auto total = s.transactions.countFor(c.who->id);
    if (!rows || !total) return serverError();
    core::Json list = core::Json::array();
    // The current time is passed so that overdue orders are shown as failed.
    for (const auto& r : *rows) list.push_back(payments::transactionJson(r, s.now()));
    return ok({{"transactions", list}, {"total", *total}, {"page", pg.page}, {"limit", pg.limit}});
}

}  // namespace

// The lambdas keep a reference to s, so the services must outlive the router. Handlers that read
// c.who do so without a check and rely on Access::Player; the public config route is not given the
// context at all.
void registerPlayerPaymentRoutes(Router& r, Services& s) {
    r.get("/payment/config", Access::Public, [&s](Ctx&) { return config(s); });
    r.post("/payment/card", Access::Player, [&s](Ctx& c) { return submitCard(s, c); });
    r.post("/payment/bank/create", Access::Player, [&s](Ctx& c) { return createOrder(s, c, "price"); });
    r.post("/payments/qr", Access::Player, [&s](Ctx& c) { return createOrder(s, c, "amount"); });
    r.get("/payment/bank/active", Access::Player, [&s](Ctx& c) { return activeOrder(s, c); });
    r.post("/payment/bank/cancel", Access::Player, [&s](Ctx& c) { return cancelOrder(s, c); });
    r.get("/payment/history", Access::Player, [&s](Ctx& c) { return history(s, c); });
}

}  // namespace portal
