#include "core/transfer_rate.h"

#include <gtest/gtest.h>

namespace {

using core::TransferRate;
using std::chrono::milliseconds;

TEST(TransferRate, MeasuresTheLastSecondsAndTheTimeLeft) {
    const auto t0 = TransferRate::Clock::time_point{};
    TransferRate rate(std::chrono::seconds(3));
    rate.restart(0, t0);
    EXPECT_EQ(rate.bytesPerSecond(), 0);
    EXPECT_EQ(rate.secondsLeft(1000), -1);

    // 1,000 bytes a second for 5 s, then 4,000 a second for 3 s: the window
    // sees only the fast stretch.
    int64_t bytes = 0;
    for (int ms = 500; ms <= 5000; ms += 500) rate.sample(bytes += 500, t0 + milliseconds(ms));
    EXPECT_EQ(rate.bytesPerSecond(), 1000);
    EXPECT_EQ(rate.secondsLeft(bytes + 2500), 3);  // 2.5 s, rounded up
    for (int ms = 5500; ms <= 8000; ms += 500) rate.sample(bytes += 2000, t0 + milliseconds(ms));
    EXPECT_EQ(rate.bytesPerSecond(), 4000);
    EXPECT_EQ(rate.secondsLeft(bytes), 0);
    EXPECT_EQ(rate.secondsLeft(-1), -1);  // no length announced
}

TEST(TransferRate, ARestartDoesNotCountTheBytesItStartsFrom) {
    const auto t0 = TransferRate::Clock::time_point{};
    TransferRate rate;
    rate.restart(900000, t0);  // a resumed transfer's part file
    rate.sample(901000, t0 + milliseconds(1000));
    EXPECT_EQ(rate.bytesPerSecond(), 1000);
    EXPECT_EQ(rate.secondsLeft(1000000), 99);
}

}  // namespace
