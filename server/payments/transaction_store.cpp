/*
 * Runs the SQL behind top-ups: card and bank rows in `transactions`, and bank notifications in
 * `payment_events`. New rows start at status 0; closeOpenOrders, cancelOrder and settle move them
 * on, and openOrders supplies the rows that are still waiting. The reads meant for pages share one
 * SELECT, so they return the same columns. Times arrive as arguments, and no method starts a
 * transaction, so a caller that needs several steps to hold together must wrap them itself.
 */
#include "server/payments/transaction_store.h"

#include "server/db/store_support.h"

namespace payments {

namespace {
// Callers append their own WHERE or ORDER BY, so the text must keep its trailing space and the `t`
// alias. The account comes from a subquery rather than a join, so a transaction whose user row is
// gone still appears, with a NULL account.
constexpr const char* kSelect =
    "SELECT t.id, t.user_id, t.type, t.status, t.amount_requested, t.amount_actual, t.game_amount, t.bonus_amount, "
    "t.game_currency, t.trans_id, t.transfer_content, t.expire_at, t.card_key, t.created_at, "
    "(SELECT account FROM users u WHERE u.id = t.user_id) AS account FROM transactions t ";
}  // namespace

// An unknown id is a success holding an empty optional, not an error.
core::Result<std::optional<db::Row>> TransactionStore::byId(int64_t id) {
    return db_.one(std::string(kSelect) + "WHERE t.id = ?", {id});
}

// Ids stand in for age. A limit of 20 with offset 40 gives the 41st to 60th newest rows.
core::Result<db::Rows> TransactionStore::history(int64_t userId, int64_t limit, int64_t offset) {
    return db_.query(std::string(kSelect) + "WHERE t.user_id = ? ORDER BY t.id DESC LIMIT ? OFFSET ?",
                     {userId, limit, offset});
}

// Uses the same filter as history, with every type and status, so the total matches its pages.
core::Result<int64_t> TransactionStore::countFor(int64_t userId) {
    return db::countOf(db_, "SELECT COUNT(*) AS n FROM transactions WHERE user_id = ?", {userId});
}

core::Result<db::Rows> TransactionStore::latest(int64_t limit) {
    return db_.query(std::string(kSelect) + "ORDER BY t.id DESC LIMIT ?", {limit});
}

core::Result<int64_t> TransactionStore::countCreatedSince(int64_t since) {
    return db::countOf(db_, "SELECT COUNT(*) AS n FROM transactions WHERE created_at >= ?", {since});
}

// Counts by updated_at, which settle sets, so an order created before `since` but paid after it is
// included. SUM over no rows is NULL, and COALESCE turns that into 0.
core::Result<int64_t> TransactionStore::revenueSince(int64_t since) {
    return db::countOf(db_,
                       "SELECT COALESCE(SUM(amount_actual), 0) AS n FROM transactions WHERE status = 1 AND "
                       "updated_at >= ?",
                       {since});
}

// Status is not checked, so a card that was submitted and failed still counts as submitted.
core::Result<bool> TransactionStore::cardSubmitted(const std::string& cardKey, const std::string& serial) {
    auto r = db_.one("SELECT id FROM transactions WHERE type = 'card' AND card_key = ? AND card_serial = ?",
                     {cardKey, serial});
    // A failed query must stay an error; read as false, it would pass for a card not yet seen.
    if (!r) return r.error();
    return r->has_value();
}

// The type and status are literals in the SQL, so the bound values run from userId straight to
// amountRequested. Keep both lists in step when adding a column.
core::Status TransactionStore::addCard(const NewCard& c, int64_t now) {
    const Credit& k = c.credit;
    return db::succeeded(db_.run(
        "INSERT INTO transactions(user_id, type, status, amount_requested, game_amount, bonus_amount, game_currency, "
        "credit_column, trans_id, card_key, card_serial, card_pin, created_at, updated_at) "
        "VALUES (?, 'card', 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {k.userId, k.amountRequested, k.gameAmount, k.bonusAmount, k.gameCurrency, k.creditColumn, k.transId,
         c.cardKey, c.serial, c.pin, now, now}));
}

// Expiry is not checked, so lapsed orders are closed too. Having nothing to close is still a
// success.
core::Status TransactionStore::closeOpenOrders(int64_t userId, int64_t now) {
    return db::succeeded(db_.run(
        "UPDATE transactions SET status = 2, updated_at = ? WHERE user_id = ? AND type = 'bank' AND status = 0",
        {now, userId}));
}

// expireAt is stored as an absolute time in the same unit as `now`, because activeOrder compares
// the two directly.
core::Result<int64_t> TransactionStore::addBankOrder(const NewBankOrder& o, int64_t now) {
    const Credit& k = o.credit;
    return db::insertReturningId(
        db_,
        "INSERT INTO transactions(user_id, type, status, amount_requested, game_amount, bonus_amount, "
        "game_currency, credit_column, trans_id, transfer_content, bank_key, expire_at, created_at, "
        "updated_at) VALUES (?, 'bank', 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {k.userId, k.amountRequested, k.gameAmount, k.bonusAmount, k.gameCurrency, k.creditColumn, k.transId,
         o.transferContent, o.bankKey, o.expireAt, now, now});
}

// The comparison is strict: an order with expire_at 1900 is active at 1899 and no longer at 1900.
// Expiry alone leaves the stored status at 0.
core::Result<std::optional<db::Row>> TransactionStore::activeOrder(int64_t userId, int64_t now) {
    return db_.one(std::string(kSelect) +
                       "WHERE t.user_id = ? AND t.type = 'bank' AND t.status = 0 AND t.expire_at > ? "
                       "ORDER BY t.id DESC LIMIT 1",
                   {userId, now});
}

// Matching on user_id keeps a player from cancelling another's order, and status = 0 keeps a
// finished one unchanged. A second cancel therefore returns false.
core::Result<bool> TransactionStore::cancelOrder(int64_t userId, const std::string& transId, int64_t now) {
    return db::changedAny(db_.run(
        "UPDATE transactions SET status = 2, updated_at = ? "
        "WHERE trans_id = ? AND user_id = ? AND type = 'bank' AND status = 0",
        {now, transId, userId}));
}

// Orders past expire_at are included while their status is still 0.
core::Result<db::Rows> TransactionStore::openOrders() {
    return db_.query(
        "SELECT id, user_id, amount_requested, game_amount, bonus_amount, credit_column, transfer_content, "
        "trans_id FROM transactions WHERE type = 'bank' AND status = 0 ORDER BY id");
}

// Changes only the transaction row; crediting the player is a separate step for the caller.
core::Status TransactionStore::settle(int64_t id, int64_t status, int64_t amountActual,
                                      const std::string& referenceCode, int64_t now) {
    return db::succeeded(
        db_.run("UPDATE transactions SET status = ?, amount_actual = ?, reference_code = ?, updated_at = ? WHERE id = ?",
                {status, amountActual, referenceCode, now, id}));
}

// Any recorded outcome counts as seen, including events tied to no transaction.
core::Result<bool> TransactionStore::eventSeen(const std::string& referenceCode) {
    auto r = db_.one("SELECT id FROM payment_events WHERE reference_code = ?", {referenceCode});
    if (!r) return r.error();
    return r->has_value();
}

// An event without a transaction stores NULL in transaction_id, so it cannot be mistaken for a
// real id.
core::Status TransactionStore::recordEvent(const PaymentEvent& e, int64_t now) {
    return db::succeeded(db_.run(
        "INSERT INTO payment_events(reference_code, content, amount, account_number, transaction_id, outcome, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {e.referenceCode, e.content, e.amount, e.accountNumber,
         e.transactionId ? db::Value(*e.transactionId) : db::Value(nullptr), e.outcome, now}));
}

}  // namespace payments
