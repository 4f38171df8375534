#pragma once
// A transfer's speed, measured over the last few seconds of byte counts, and
// the time the rest will take at that speed.
#include <chrono>
#include <cstdint>
#include <algorithm>
#include <deque>
#include <utility>

namespace core {

class TransferRate {
public:
    using Clock = std::chrono::steady_clock;

    explicit TransferRate(Clock::duration window = std::chrono::seconds(3)) : window_(window) {}

    // Forgets what was measured: counting goes on from `bytes` (a resumed
    // transfer's first byte is not one it received).
    void restart(int64_t bytes, Clock::time_point now = Clock::now()) {
        samples_.clear();
        samples_.emplace_back(now, bytes);
    }

    // The byte count at `now`; counts never go down.
    void sample(int64_t bytes, Clock::time_point now = Clock::now()) {
        if (samples_.empty()) {
            samples_.emplace_back(now, bytes);
            return;
        }
        samples_.emplace_back(now, bytes);
        // Keep one sample at or before the window's start, so the span
        // measured is the whole window once the transfer is that old.
        while (samples_.size() > 2 && samples_[1].first <= now - window_) samples_.pop_front();
    }

    // Bytes per second over the window; 0 until some time has passed.
    int64_t bytesPerSecond() const {
        if (samples_.size() < 2) return 0;
        const auto& [t0, b0] = samples_.front();
        const auto& [t1, b1] = samples_.back();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        if (seconds < 0.1 || b1 <= b0) return 0;
        return static_cast<int64_t>(double(b1 - b0) / seconds);
    }

    // Whole seconds until `total` bytes are in, rounded up; -1 when the total
    // or the speed is not known.
    int64_t secondsLeft(int64_t total) const {
        const int64_t speed = bytesPerSecond();
        if (total <= 0 || speed <= 0 || samples_.empty()) return -1;
        const int64_t left = std::max<int64_t>(0, total - samples_.back().second);
        return (left + speed - 1) / speed;
    }

private:
    Clock::duration window_;
    std::deque<std::pair<Clock::time_point, int64_t>> samples_;
};

}  // namespace core
