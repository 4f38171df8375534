#pragma once
// Limits attempts at something expensive and guessable (a password check, a
// registration), counted per account name and per client address within a
// sliding window. Thread-safe; in memory only (a restart forgets the counts).
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace auth {

class LoginThrottle {
public:
    struct Limits {
        int perAccount = 5;    // attempts on one account (any address); 0: not limited
        int perAddress = 20;   // attempts from one address (any account); 0: not limited
        int64_t window = 600;  // seconds
    };
    LoginThrottle(std::function<int64_t()> clock, Limits limits) : now_(std::move(clock)), limits_(limits) {}

    // Checks and counts one attempt in one step, before the slow work runs,
    // so parallel attempts cannot all pass the check before any is counted.
    // False while either count is at its limit: nothing is counted and the
    // attempt must be refused without doing the work.
    bool begin(const std::string& scope, const std::string& account, const std::string& address);
    // The attempt begun for `account` from `address` succeeded: the
    // account's count is cleared and the attempt stops counting for the
    // address.
    void succeeded(const std::string& scope, const std::string& account, const std::string& address);

private:
    int count(const std::string& key);
    void sweepStale();
    // Entries are swept once the table passes this size, which then moves to
    // twice what is left: each attempt pays a constant share of the sweeps.
    static constexpr size_t kFirstSweep = 10000;
    size_t sweepAt_ = kFirstSweep;
    std::function<int64_t()> now_;
    Limits limits_;
    std::mutex mu_;
    std::map<std::string, std::vector<int64_t>> attempts_;
};

}  // namespace auth
