/*
 * Converts a payment into game currency and supplies the default table. convert takes the row with
 * the largest amount not above the payment, scales its value, then adds a bonus worked out from
 * that base.
 */
#include "server/payments/conversion.h"

namespace payments {

std::optional<GameCredit> convert(const std::vector<ConversionRow>& table, int64_t amount, bool knb,
                                  const Bonus& bonus) {
    const ConversionRow* best = nullptr;
    for (const auto& r : table) {
        // Rows may come in any order, and rows without a positive amount are skipped, which also
        // rules out dividing by zero below.
        if (r.amount <= 0 || r.amount > amount) continue;
        if (!best || r.amount > best->amount) best = &r;
    }
    if (!best) return std::nullopt;
    // With the default table, 150000 in xu uses the 100000 row: 150000 * 100 / 100000 = 150. In
    // knb, 15000 gives 15000 * 1 / 10000 = 1, the fraction dropped. The product is 128-bit so it
    // cannot overflow.
    int64_t value = knb ? best->knb : best->xu;
    GameCredit c;
    // Exact rows give the table's value; others scale the nearest lower row.
    c.base = best->amount == amount ? value : static_cast<int64_t>((__int128)amount * value / best->amount);
    // The minimum is compared with the money paid, not the base. A 15 percent bonus on a base of
    // 150 gives 22, rounded down.
    if (bonus.enabled && c.base > 0 && amount >= bonus.minAmount)
        c.bonus = bonus.type == "fixed" ? bonus.value : c.base * bonus.value / 100;
    return c;
}

const std::vector<ConversionRow>& defaultConversionTable() {
    static const std::vector<ConversionRow> t = {{10000, 10, 1},   {20000, 20, 2},   {50000, 50, 5},
                                                 {100000, 100, 10}, {200000, 200, 20}, {500000, 500, 50}};
    return t;
}

}  // namespace payments
