#pragma once
// Without Edge the pages live in tabs of the default browser, and no window
// of the launcher's own can be closed: the launcher ends once the player
// has closed its pages. Each open page holds one event stream; the watch
// says when streams had been open and none has been for the grace period
// (a reload or a move to another page reconnects well within it). Pure;
// one caller at a time.
#include <chrono>
#include <cstddef>
#include <optional>

namespace desktop {

inline constexpr std::chrono::seconds kPagesGoneGrace{10};

class PagesGoneWatch {
public:
    using Clock = std::chrono::steady_clock;
    explicit PagesGoneWatch(Clock::duration grace = kPagesGoneGrace) : grace_(grace) {}

    // Told the number of open event streams at `now`; true once a page had
    // connected and none has been open for the grace period since.
    bool pagesGone(size_t openStreams, Clock::time_point now);

private:
    Clock::duration grace_;
    bool seenPage_ = false;
    std::optional<Clock::time_point> emptySince_;
};

}  // namespace desktop
