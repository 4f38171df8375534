#pragma once
// Top-up transactions and the bank's payment notifications in the database.
// Transaction rows answered for pages carry the columns transactionJson and
// orderJson read (with the player's `account`).
#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"
#include "server/db/database.h"

namespace payments {

// What a new transaction credits once paid.
struct Credit {
    int64_t userId = 0;
    int64_t amountRequested = 0;
    int64_t gameAmount = 0, bonusAmount = 0;
    std::string gameCurrency, creditColumn, transId;
};

struct NewCard {
    Credit credit;
    std::string cardKey, serial, pin;
};

struct NewBankOrder {
    Credit credit;
    std::string transferContent, bankKey;
    int64_t expireAt = 0;
};

// One notification, recorded once per reference code.
struct PaymentEvent {
    std::string referenceCode, content, accountNumber, outcome;
    int64_t amount = 0;
    std::optional<int64_t> transactionId;
};

class TransactionStore {
public:
    explicit TransactionStore(db::Database& db) : db_(db) {}

    core::Result<std::optional<db::Row>> byId(int64_t id);
    // A player's transactions, newest first, and how many there are.
    core::Result<db::Rows> history(int64_t userId, int64_t limit, int64_t offset);
    core::Result<int64_t> countFor(int64_t userId);
    core::Result<db::Rows> latest(int64_t limit);
    core::Result<int64_t> countCreatedSince(int64_t since);
    // VND actually received by successful transactions settled since `since`.
    core::Result<int64_t> revenueSince(int64_t since);

    core::Result<bool> cardSubmitted(const std::string& cardKey, const std::string& serial);
    core::Status addCard(const NewCard& c, int64_t now);

    // Marks a player's open bank orders failed.
    core::Status closeOpenOrders(int64_t userId, int64_t now);
    // Fails when the transfer content or the id is already used.
    core::Result<int64_t> addBankOrder(const NewBankOrder& o, int64_t now);
    // The player's newest open order not yet expired at `now`.
    core::Result<std::optional<db::Row>> activeOrder(int64_t userId, int64_t now);
    // False when the player has no open order with that id.
    core::Result<bool> cancelOrder(int64_t userId, const std::string& transId, int64_t now);
    // Every open bank order, oldest first, with `id`, `user_id`,
    // `amount_requested`, `game_amount`, `bonus_amount`, `credit_column`,
    // `transfer_content`, `trans_id`.
    core::Result<db::Rows> openOrders();
    // Records what a notification paid for an order, with its new status.
    core::Status settle(int64_t id, int64_t status, int64_t amountActual, const std::string& referenceCode,
                        int64_t now);

    core::Result<bool> eventSeen(const std::string& referenceCode);
    core::Status recordEvent(const PaymentEvent& e, int64_t now);

private:
    db::Database& db_;
};

}  // namespace payments
