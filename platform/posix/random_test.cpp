#include "platform/random.h"

#include <gtest/gtest.h>

namespace {

TEST(SecureRandom, GivesTheAskedNumberOfFreshBytes) {
    auto a = platform::secureRandomBytes(32);
    auto b = platform::secureRandomBytes(32);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(a->size(), 32u);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(platform::secureRandomBytes(0)->size(), 0u);
}

}  // namespace
