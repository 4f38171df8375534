#include "server/auth/login_throttle.h"

#include <algorithm>

#include "core/text.h"

namespace auth {

namespace {
std::string accountKey(const std::string& scope, const std::string& account) {
    return scope + "|a|" + core::toLower(core::trim(account));
}
std::string addressKey(const std::string& scope, const std::string& address) { return scope + "|ip|" + address; }
}  // namespace

int LoginThrottle::count(const std::string& key) {
    auto it = failures_.find(key);
    if (it == failures_.end()) return 0;
    int64_t since = now_() - limits_.window;
    auto& v = it->second;
    v.erase(std::remove_if(v.begin(), v.end(), [&](int64_t t) { return t <= since; }), v.end());
    if (v.empty()) {
        failures_.erase(it);
        return 0;
    }
    return static_cast<int>(v.size());
}

bool LoginThrottle::blocked(const std::string& scope, const std::string& account, const std::string& address) {
    std::lock_guard lk(mu_);
    return count(accountKey(scope, account)) >= limits_.perAccount ||
           count(addressKey(scope, address)) >= limits_.perAddress;
}

void LoginThrottle::recordFailure(const std::string& scope, const std::string& account,
                                  const std::string& address) {
    std::lock_guard lk(mu_);
    // Names are chosen by callers: sweep stale entries so guessing many
    // names cannot grow the table without bound.
    if (failures_.size() > 10000) {
        std::vector<std::string> keys;
        for (const auto& [k, v] : failures_) keys.push_back(k);
        for (const auto& k : keys) count(k);
    }
    failures_[accountKey(scope, account)].push_back(now_());
    failures_[addressKey(scope, address)].push_back(now_());
}

void LoginThrottle::recordSuccess(const std::string& scope, const std::string& account) {
    std::lock_guard lk(mu_);
    failures_.erase(accountKey(scope, account));
}

}  // namespace auth
