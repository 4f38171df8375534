/*
 * Drives the watch through tables of times and stream counts, with made-up clock values instead of
 * waiting.
 */
#include "programs/windows/pages_gone_watch.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using desktop::PagesGoneWatch;

struct Step {
    std::chrono::milliseconds at;
    size_t streams;
    bool gone;
};

TEST(PagesGoneWatch, EndsOnlyAfterPagesWereOpenAndStayedClosedForTheGrace) {
    // In the reload case the stream at 2 s cancels the first empty spell and 11 s starts a new
    // one, so 20 s (9 s empty) is too soon and 21 s (10 s) is enough.
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"no page ever opened (the address line not used yet)", {{0ms, 0, false}, {60s, 0, false}, {600s, 0, false}}},
        {"a page open all along", {{0ms, 1, false}, {600s, 1, false}}},
        {"the last page closed", {{0ms, 1, false}, {1s, 0, false}, {10s, 0, false}, {11s, 0, true}}},
        {"a reload reconnects within the grace", {{0ms, 1, false}, {1s, 0, false}, {2s, 1, false}, {11s, 0, false}, {20s, 0, false}, {21s, 0, true}}},
        {"two tabs, one closed", {{0ms, 2, false}, {1s, 1, false}, {60s, 1, false}}},
    };
    for (const auto& c : cases) {
        // A fresh watch per case, as it remembers earlier pages.
        PagesGoneWatch watch(10s);
        const auto start = PagesGoneWatch::Clock::time_point{};
        for (const auto& step : c.steps)
            EXPECT_EQ(watch.pagesGone(step.streams, start + step.at), step.gone) << c.what << " at " << step.at.count() << " ms";
    }
}

}  // namespace
