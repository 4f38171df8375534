#pragma once
// Paid orders waiting to be credited to the game database. A paid order is
// queued in the portal's own database in the same transaction that records
// the payment (the order then reads "chờ cộng"); delivery credits the game
// table and only after the game database committed marks the order paid.
// The game-side ledger (GameAccounts::credit) makes a second delivery of
// one order a no-op, so a crash between the two commits, a retry and two
// deliveries at once all credit once.
//
// Undelivered credits are retried with back-off (10 s doubling to 10 min,
// on the portal's clock) by a worker whose first pass, at its start, tries
// every queued credit whatever its back-off says: an operator who brought
// the game database back and restarted the portal sees them land at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/error.h"
#include "server/db/database.h"
#include "server/gamedb/game_link.h"

namespace gamedb {

// The stored status of an order paid but not yet credited in the game.
inline constexpr int64_t kCreditQueued = 4;

class CreditOutbox {
public:
    CreditOutbox(db::Database& db, GameLink& link, std::function<int64_t()> clock)
        : db_(db), link_(link), clock_(std::move(clock)) {}
    ~CreditOutbox() { stop(); }
    CreditOutbox(const CreditOutbox&) = delete;
    CreditOutbox& operator=(const CreditOutbox&) = delete;

    // Queues the credit of order `transactionId`; call inside the portal
    // transaction that records the payment. `column` is the payment tab's
    // "nExtPoint1" or "nExtPoint2".
    core::Status enqueue(int64_t transactionId, const std::string& account, const std::string& column,
                         int64_t amount);

    // Tries to deliver one queued order now, whatever its back-off says.
    // True when it is credited (now or before).
    bool deliver(int64_t transactionId);
    // Delivers every queued order whose time has come; answers how many landed.
    int deliverDue();
    // Orders still waiting.
    int64_t waiting();

    // Starts the retry worker (a first pass over every queued order, then deliverDue every `poll`).
    // stop() ends it; both are idempotent.
    void start(std::chrono::milliseconds poll);
    void stop();

private:
    bool deliverRow(const db::Row& row);
    int deliverQueued(bool dueOnly);

    db::Database& db_;
    GameLink& link_;
    std::function<int64_t()> clock_;
    std::mutex deliverMu_;  // one delivery pass at a time
    std::mutex mu_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace gamedb
