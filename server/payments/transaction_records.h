#pragma once
// Transactions as the pages read them, and bank transfer orders.
#include <cstdint>
#include <string>

#include "core/json.h"
#include "server/db/database.h"
#include "server/payments/payment_settings.h"

namespace payments {

// Stored status values.
enum TxStatus : int64_t { kPending = 0, kSuccess = 1, kFailed = 2, kWrongAmount = 3 };

inline constexpr int64_t kOrderLifetime = 15 * 60;  // seconds a transfer order stays open

// `ID`, `Account`, `UserID`, `type`, `status` (text; an unpaid bank order
// past its expiry reads "2"), `amountRequested`, `amountActual`,
// `gameAmount`, `bonusAmount`, `gameCurrency`, `transId`, `createdAt`.
core::Json transactionJson(const db::Row& r, int64_t now);

// The transfer order answer: `transId`, `expireTime`, `amount`, `qrUrl`,
// `bankInfo`, `gameAmount`, `bonusAmount`, `gameCurrency`.
core::Json orderJson(const db::Row& r, const PaymentSettings& p);

}  // namespace payments
