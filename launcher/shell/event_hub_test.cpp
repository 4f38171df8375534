#include "launcher/shell/event_hub.h"

#include <gtest/gtest.h>

#include <chrono>

namespace shell {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> drain(EventHub::Listener& l) {
    std::vector<std::string> all;
    for (;;) {
        auto frames = l.next(0ms);
        if (!frames || frames->empty()) return all;
        all.insert(all.end(), frames->begin(), frames->end());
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
    EventHub hub;
    auto early = hub.subscribe();
    hub.emit("1");
    auto late = hub.subscribe();
    hub.emit("2");
    hub.emit("3");
    EXPECT_EQ(drain(*early), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(drain(*late), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(hub.listenerCount(), 2u);
    hub.unsubscribe(early);
    EXPECT_EQ(hub.listenerCount(), 1u);
}

TEST(EventHub, ListenerThatFallsBehindIsDroppedWithoutBlocking) {
    EventHub hub;
    auto slow = hub.subscribe();
    auto fast = hub.subscribe();
    for (size_t i = 0; i <= EventHub::kMaxQueuedFrames; ++i) {
        hub.emit(std::to_string(i));
        if (i % 100 == 0) drain(*fast);
    }
    EXPECT_EQ(hub.listenerCount(), 1u);
    EXPECT_EQ(slow->next(0ms), std::nullopt);
    EXPECT_FALSE(drain(*fast).empty());
}

TEST(EventHub, CloseAllEndsStreamsAndRefusesNewOnes) {
    EventHub hub;
    auto l = hub.subscribe();
    hub.emit("last");
    hub.closeAll();
    auto frames = l->next(0ms);
    ASSERT_TRUE(frames.has_value());
    EXPECT_EQ(*frames, std::vector<std::string>{"last"});
    EXPECT_EQ(l->next(10s), std::nullopt);  // returns at once: closed
    EXPECT_EQ(hub.subscribe()->next(10s), std::nullopt);
    EXPECT_EQ(hub.listenerCount(), 0u);
}

}  // namespace
}  // namespace shell
