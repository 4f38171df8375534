#pragma once
// Limits failed sign-in attempts, counted per account name and per client
// address within a sliding window. Thread-safe; in memory only (a restart
// forgets the counts).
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
        int perAccount = 5;    // failures of one account (any address)
        int perAddress = 20;   // failures from one address (any account)
        int64_t window = 600;  // seconds
    };
    LoginThrottle(std::function<int64_t()> clock, Limits limits) : now_(std::move(clock)), limits_(limits) {}

    // True while either count is at its limit; the attempt must be refused
    // without checking the password.
    bool blocked(const std::string& scope, const std::string& account, const std::string& address);
    void recordFailure(const std::string& scope, const std::string& account, const std::string& address);
    // A successful sign-in clears the account's count.
    void recordSuccess(const std::string& scope, const std::string& account);

private:
    int count(const std::string& key);
    std::function<int64_t()> now_;
    Limits limits_;
    std::mutex mu_;
    std::map<std::string, std::vector<int64_t>> failures_;
};

}  // namespace auth
