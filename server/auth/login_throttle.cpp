#include "server/auth/login_throttle.h"

#include <algorithm>
#include <iterator>

#include "core/text.h"

namespace auth {

namespace {
std::string accountKey(const std::string& scope, const std::string& account) {
    return scope + "|a|" + core::toLower(core::trim(account));
}
std::string addressKey(const std::string& scope, const std::string& address) { return scope + "|ip|" + address; }
}  // namespace

int LoginThrottle::count(const std::string& key) {
    auto it = attempts_.find(key);
    if (it == attempts_.end()) return 0;
    int64_t since = now_() - limits_.window;
    auto& v = it->second;
    v.erase(std::remove_if(v.begin(), v.end(), [&](int64_t t) { return t <= since; }), v.end());
    if (v.empty()) {
        attempts_.erase(it);
        return 0;
    }
    return static_cast<int>(v.size());
}

void LoginThrottle::sweepStale() {
    const int64_t since = now_() - limits_.window;
    for (auto it = attempts_.begin(); it != attempts_.end();) {
        auto& v = it->second;
        v.erase(std::remove_if(v.begin(), v.end(), [&](int64_t t) { return t <= since; }), v.end());
        it = v.empty() ? attempts_.erase(it) : std::next(it);
    }
}

bool LoginThrottle::begin(const std::string& scope, const std::string& account, const std::string& address) {
    std::lock_guard lk(mu_);
    const std::string a = accountKey(scope, account);
    const std::string ip = addressKey(scope, address);
    if (limits_.perAccount > 0 && count(a) >= limits_.perAccount) return false;
    if (limits_.perAddress > 0 && count(ip) >= limits_.perAddress) return false;
    // Names are chosen by callers: sweep stale entries so guessing many
    // names cannot grow the table without bound.
    if (attempts_.size() > sweepAt_) {
        sweepStale();
        sweepAt_ = std::max(kFirstSweep, 2 * attempts_.size());
    }
    int64_t t = now_();
    if (limits_.perAccount > 0) attempts_[a].push_back(t);
    if (limits_.perAddress > 0) attempts_[ip].push_back(t);
    return true;
}

void LoginThrottle::succeeded(const std::string& scope, const std::string& account, const std::string& address) {
    std::lock_guard lk(mu_);
    attempts_.erase(accountKey(scope, account));
    auto it = attempts_.find(addressKey(scope, address));
    if (it != attempts_.end() && !it->second.empty()) {
        it->second.pop_back();
        if (it->second.empty()) attempts_.erase(it);
    }
}

}  // namespace auth
