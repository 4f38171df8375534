#pragma once
// Turns a paid amount (VND) into game currency: the conversion table row of
// that amount, or proportionally from the largest row below it, plus the
// bonus. Pure functions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace payments {

struct ConversionRow {
    int64_t amount = 0;
    int64_t xu = 0;
    int64_t knb = 0;
};

struct Bonus {
    bool enabled = false;
    int64_t minAmount = 100000;
    std::string type = "percent";  // "percent" or "fixed"
    int64_t value = 0;
};

struct GameCredit {
    int64_t base = 0;
    int64_t bonus = 0;
    int64_t total() const { return base + bonus; }
};

// nullopt when the amount is below every row (or the table is empty).
std::optional<GameCredit> convert(const std::vector<ConversionRow>& table, int64_t amount, bool knb,
                                  const Bonus& bonus);

const std::vector<ConversionRow>& defaultConversionTable();

}  // namespace payments
