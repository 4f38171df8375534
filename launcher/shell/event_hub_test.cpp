#include "launcher/shell/event_hub.h"

#include <gtest/gtest.h>

#include <chrono>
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
