#include "launcher/shell/event_hub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace shell {
namespace {

using namespace std::chrono_literals;

std::string drain(EventHub::Listener& l) {
    std::string all;
    for (;;) {
        auto frames = l.next(0ms);
        if (!frames || frames->empty()) return all;
        all += *frames;
    }
}

TEST(EventHub, FramesCarryNameAndOneLineJson) {
    EXPECT_EQ(formatEventFrame("game:progress", core::Json{{"percent", 5}, {"message", "a\nb"}}),
              "event: game:progress\ndata: {\"message\":\"a\\nb\",\"percent\":5}\n\n");
    EXPECT_EQ(formatEventFrame("", 1), std::nullopt);
    EXPECT_EQ(formatEventFrame("a\nevent: b", 1), std::nullopt);
    EXPECT_EQ(formatEventFrame("a\rb", 1), std::nullopt);
}

TEST(EventHub, EveryListenerGetsLaterFramesInOrder) {
    EventHub hub{0ms};
    auto early = hub.subscribe();
    hub.emit("1");
    auto late = hub.subscribe();
    hub.emit("2");
    hub.emit("3");
    EXPECT_EQ(drain(*early), "123");
    EXPECT_EQ(drain(*late), "23");
    EXPECT_EQ(hub.listenerCount(), 2u);
    hub.unsubscribe(early);
    EXPECT_EQ(hub.listenerCount(), 1u);
}

TEST(EventHub, ListenerThatFallsBehindIsDroppedWithoutBlocking) {
    EventHub hub{0ms};
    auto slow = hub.subscribe();
    auto fast = hub.subscribe();
    const std::string frame(1000, 'x');
    size_t emitted = 0;
    for (; emitted * frame.size() <= EventHub::kMaxQueuedBytes; ++emitted) {
        hub.emit(frame);
        if (emitted % 100 == 0) drain(*fast);
    }
    EXPECT_EQ(hub.listenerCount(), 1u);
    EXPECT_EQ(slow->next(0ms), std::nullopt);
    EXPECT_FALSE(drain(*fast).empty());
}

TEST(EventHub, ABurstWithinTheLimitArrivesWholeInOneRead) {
    EventHub hub{0ms};
    auto l = hub.subscribe();
    std::string expected;
    for (int i = 0; i < 50000; ++i) {
        auto frame = formatEventFrame("game:progress", core::Json{{"checked", i}});
        hub.emit(*frame);
        expected += *frame;
    }
    EXPECT_EQ(hub.listenerCount(), 1u);
    EXPECT_EQ(l->next(0ms), expected);
    EXPECT_EQ(l->next(0ms), "");
}

TEST(EventHub, ReadsOfABurstAreABatchIntervalApart) {
    EventHub hub{100ms};
    auto l = hub.subscribe();
    hub.emit("1");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(l->next(10s), "1");  // the first frame goes out at once
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    hub.emit("2");
    hub.emit("3");
    EXPECT_EQ(l->next(10s), "23");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    // A frame emitted while the listener waits wakes it.
    std::thread late([&] {
        std::this_thread::sleep_for(150ms);
        hub.emit("4");
    });
    EXPECT_EQ(l->next(10s), "4");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    late.join();
    // Closing ends a listener inside its batch interval at once.
    hub.closeAll();
    EXPECT_EQ(l->next(10s), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// A stream as the server runs it: reads, "writes" what it got, comes back.
struct StreamThread {
    explicit StreamThread(std::shared_ptr<EventHub::Listener> l) : listener(std::move(l)) {
        thread = std::thread([this] {
            for (;;) {
                auto frames = listener->next(10s);
                if (!frames) return;
                std::lock_guard<std::mutex> lock(mu);
                written += *frames;
            }
        });
    }
    ~StreamThread() { thread.join(); }
    std::string text() {
        std::lock_guard<std::mutex> lock(mu);
        return written;
    }
    std::shared_ptr<EventHub::Listener> listener;
    std::mutex mu;
    std::string written;
    std::thread thread;
};

TEST(EventHub, DeliveryWaitsForEveryStreamToWriteWhatWasEmitted) {
    EventHub hub{10s};  // a batch wait far longer than the test may take
    auto a = hub.subscribe();
    auto b = hub.subscribe();
    hub.emit("1");
    StreamThread sa(a), sb(b);
    ASSERT_TRUE(hub.awaitDelivery(5s));
    EXPECT_EQ(sa.text(), "1");
    EXPECT_EQ(sb.text(), "1");
    // Both are now inside their batch wait: the barrier cuts it short.
    auto start = std::chrono::steady_clock::now();
    hub.emit("2");
    hub.emit("3");
    ASSERT_TRUE(hub.awaitDelivery(5s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(sa.text(), "123");
    EXPECT_EQ(sb.text(), "123");
    // Nothing new: no wait at all.
    EXPECT_TRUE(hub.awaitDelivery(0ms));
    hub.closeAll();
}

TEST(EventHub, DeliveryGivesUpOnAStreamThatDoesNotReadAndForgetsOneThatEnds) {
    EventHub hub{0ms};
    auto stuck = hub.subscribe();
    auto reading = hub.subscribe();
    StreamThread sr(reading);
    hub.emit("x");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(hub.awaitDelivery(200ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    // A frame handed out is not yet written: only coming back proves it.
    EXPECT_EQ(stuck->next(0ms), "x");
    EXPECT_FALSE(hub.awaitDelivery(0ms));
    std::thread leave([&] {
        std::this_thread::sleep_for(100ms);
        hub.unsubscribe(stuck);
    });
    EXPECT_TRUE(hub.awaitDelivery(10s));
    leave.join();
    EXPECT_EQ(sr.text(), "x");
    // A listener that subscribes later owes nothing emitted before it.
    hub.subscribe();
    EXPECT_TRUE(hub.awaitDelivery(0ms));
    hub.closeAll();
}

TEST(EventHub, CloseAllEndsStreamsAndRefusesNewOnes) {
    EventHub hub{0ms};
    auto l = hub.subscribe();
    hub.emit("last");
    hub.closeAll();
    auto frames = l->next(0ms);
    ASSERT_TRUE(frames.has_value());
    EXPECT_EQ(*frames, "last");
    EXPECT_EQ(l->next(10s), std::nullopt);  // returns at once: closed
    EXPECT_EQ(hub.subscribe()->next(10s), std::nullopt);
    EXPECT_EQ(hub.listenerCount(), 0u);
}

}  // namespace
}  // namespace shell
