#include "core/cancel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using core::CancelToken;
using namespace std::chrono_literals;

TEST(Cancel, ExplicitCancelRunsCallbacksOnceAndReportsCanceled) {
    CancelToken t;
    std::atomic<int> calls{0};
    auto reg = t.onCancel([&] { ++calls; });
    EXPECT_FALSE(t.err());
    t.cancel();
    t.cancel();
    EXPECT_EQ(calls.load(), 1);
    ASSERT_TRUE(t.err());
    EXPECT_EQ(t.err()->text(), "context canceled");
}

TEST(Cancel, ParentCancelReachesChildButNotTheOtherWay) {
    CancelToken parent;
    auto a = CancelToken::childOf(parent);
    auto b = CancelToken::childOf(parent);
    a.cancel();
    EXPECT_FALSE(parent.cancelled());
    EXPECT_FALSE(b.cancelled());
    parent.cancel();
    EXPECT_TRUE(b.cancelled());
}

TEST(Cancel, DeadlineCancelsWithDeadlineTextAndWakesCallbacks) {
    CancelToken root;
    auto t = CancelToken::withTimeout(root, 50ms);
    std::atomic<bool> woke{false};
    auto reg = t.onCancel([&] { woke = true; });
    for (int i = 0; i < 200 && !woke; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(woke.load());
    ASSERT_TRUE(t.err());
    EXPECT_EQ(t.err()->text(), "context deadline exceeded");
    // A child of an expired token carries the deadline reason.
    auto child = CancelToken::childOf(t);
    ASSERT_TRUE(child.err());
    EXPECT_EQ(child.err()->text(), "context deadline exceeded");
    EXPECT_FALSE(root.cancelled());
}

TEST(Cancel, DroppedRegistrationIsNotCalled) {
    CancelToken t;
    bool called = false;
    { auto reg = t.onCancel([&] { called = true; }); }
    t.cancel();
    EXPECT_FALSE(called);
}

TEST(Cancel, RegisteringOnCancelledTokenRunsAtOnce) {
    CancelToken t;
    t.cancel();
    bool called = false;
    auto reg = t.onCancel([&] { called = true; });
    EXPECT_TRUE(called);
}
