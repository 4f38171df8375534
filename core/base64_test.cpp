/*
 * Checks the Base64 pair on known texts, all 256 byte values, line breaks and malformed input.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesAndDecodesTheRfcVectors) {
    struct Case { const char* plain; const char* encoded; };
    for (const Case& c : std::initializer_list<Case>{
             {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
             {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
         }) {
        EXPECT_EQ(core::base64Encode(c.plain), c.encoded);
        EXPECT_EQ(core::base64Decode(c.encoded), std::optional<std::string>(c.plain)) << c.encoded;
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(core::base64Decode(core::base64Encode(all)), all);
    // These two bytes reach the last two alphabet characters: the bits split into 62, 63 and 60,
    // giving '+', '/' and '8'.
    EXPECT_EQ(core::base64Encode("\xfb\xff"), "+/8=");
}

TEST(Base64, SkipsLineBreaksAndRejectsMalformedText) {
    EXPECT_EQ(core::base64Decode("Zm9v\r\nYmFy\n"), std::optional<std::string>("foobar"));
    // The cases cover wrong lengths, foreign characters, and padding too early, too long or
    // followed by data.
    for (const char* bad : {"Zm9", "Zg", "Zg=", "Zm9v YmFy", "Zm9-", "Z===", "Zg==Zm9v", "Zm=v", "Zg=a", "é==="}) {
        EXPECT_EQ(core::base64Decode(bad), std::nullopt) << bad;
    }
}
