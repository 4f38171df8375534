#include "server/gamedb/credit_outbox.h"

#include <algorithm>

namespace gamedb {

namespace {

constexpr const char* kColumns =
    "o.id, o.transaction_id, o.account, o.currency_column, o.amount, o.attempts";

int64_t backoff(int64_t attempts) {
    int64_t delay = 10;
    for (int64_t i = 1; i < attempts && delay < 600; ++i) delay *= 2;
    return std::min<int64_t>(delay, 600);
}

}  // namespace

core::Status CreditOutbox::enqueue(int64_t transactionId, const std::string& account, const std::string& column,
                                   int64_t amount) {
    auto r = db_.run(
        "INSERT INTO game_credit_outbox(transaction_id, account, currency_column, amount, next_attempt_at, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?)",
        {transactionId, account, column, amount, clock_(), clock_()});
    if (!r) return core::Error("queue game credit", r.error());
    return std::nullopt;
}

bool CreditOutbox::deliverRow(const db::Row& row) {
    int64_t id = row.integer("id"), tx = row.integer("transaction_id");
    core::Status failure;
    auto accounts = link_.accounts();
    if (!accounts) failure = accounts.error();
    else if (!*accounts) failure = core::Error("the game database link is off");
    else {
        int column = row.text("currency_column") == "nExtPoint2" ? 2 : 1;
        auto r = (*accounts)->credit("tavrin-order-" + std::to_string(tx), row.text("account"), column,
                                     row.integer("amount"), clock_());
        if (!r) failure = r.error();
    }
    if (failure) {
        int64_t attempts = row.integer("attempts") + 1;
        (void)db_.run(
            "UPDATE game_credit_outbox SET attempts = ?, next_attempt_at = ?, last_error = ? WHERE id = ?",
            {attempts, clock_() + backoff(attempts), failure->text(), id});
        return false;
    }
    // The game database committed: only now is the order paid in the ledger.
    auto st = db_.transaction([&]() -> core::Status {
        auto u = db_.run("UPDATE transactions SET status = 1, updated_at = ? WHERE id = ? AND status = ?",
                         {clock_(), tx, kCreditQueued});
        if (!u) return u.error();
        auto d = db_.run("DELETE FROM game_credit_outbox WHERE id = ?", {id});
        if (!d) return d.error();
        return std::nullopt;
    });
    return !st;
}

bool CreditOutbox::deliver(int64_t transactionId) {
    std::lock_guard lk(deliverMu_);
    auto row = db_.one(std::string("SELECT ") + kColumns + " FROM game_credit_outbox o WHERE o.transaction_id = ?",
                       {transactionId});
    if (!row) return false;
    if (!*row) return true;  // delivered before
    return deliverRow(**row);
}

int CreditOutbox::deliverDue() { return deliverQueued(true); }

int CreditOutbox::deliverQueued(bool dueOnly) {
    std::lock_guard lk(deliverMu_);
    std::string sql = std::string("SELECT ") + kColumns + " FROM game_credit_outbox o";
    std::vector<db::Value> params;
    if (dueOnly) {
        sql += " WHERE o.next_attempt_at <= ?";
        params.push_back(clock_());
    }
    auto rows = db_.query(sql + " ORDER BY o.id LIMIT 100", params);
    if (!rows) return 0;
    int landed = 0;
    for (const auto& r : *rows)
        if (deliverRow(r)) ++landed;
    return landed;
}

int64_t CreditOutbox::waiting() {
    auto n = db_.one("SELECT COUNT(*) AS n FROM game_credit_outbox");
    return n && *n ? (*n)->integer("n") : 0;
}

void CreditOutbox::start(std::chrono::milliseconds poll) {
    std::lock_guard lk(mu_);
    if (worker_.joinable() || stopping_) return;
    worker_ = std::thread([this, poll] {
        std::unique_lock wl(mu_);
        for (bool first = true; !stopping_; first = false) {
            wl.unlock();
            deliverQueued(!first);
            wl.lock();
            wake_.wait_for(wl, poll, [this] { return stopping_; });
        }
    });
}

void CreditOutbox::stop() {
    {
        std::lock_guard lk(mu_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

}  // namespace gamedb
