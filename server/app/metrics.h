#pragma once
// The server's counters, shown in the Prometheus text format (version 0.0.4)
// at GET /metrics. Request counts and latencies are kept per route family,
// a fixed set of labels, so no request can add a time series.
// Thread-safe.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace portal {

class Metrics {
public:
    enum class Refusal { WrongPassword, Throttled, Locked };

    // "auth", "admin", "news", "payment", "update", "settings", "user",
    // "uploads", "health", "metrics", "api_other" or "other".
    static std::string_view familyOf(std::string_view path);

    // One answered request; `seconds` from its head to its last byte, when known.
    void requestServed(std::string_view path, int status, std::optional<double> seconds);
    void signInRefused(Refusal why);
    void registered();
    void paymentCredited(int64_t amount);

    // The whole exposition; `openConnections` is sampled by the caller.
    std::string render(size_t openConnections) const;

    static constexpr std::array<double, 11> kBuckets{0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};

private:
    struct Histogram {
        std::array<uint64_t, kBuckets.size()> in{};  // answers that fell in each bucket (not cumulative)
        uint64_t count = 0;
        double sum = 0;
    };
    mutable std::mutex mu_;
    std::map<std::pair<std::string, int>, uint64_t> requests_;
    std::map<std::string, Histogram> latency_;
    std::array<uint64_t, 3> refusals_{};
    uint64_t registrations_ = 0;
    uint64_t paymentsCredited_ = 0;
    int64_t amountCredited_ = 0;
};

}  // namespace portal
