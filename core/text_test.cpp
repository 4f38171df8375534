/*
 * Pins the edge cases of trimming and UTF-8 validation with literal inputs, including empty text
 * and text made up only of slashes.
 */
#include "core/text.h"

#include <gtest/gtest.h>

TEST(Text, TrimAndSlashes) {
    struct Case { const char* in; const char* trimmed; const char* noSlash; };
    for (const Case& c : std::initializer_list<Case>{
             {"", "", ""},
             {"  a b \t\r\n", "a b", "a b"},
             {" https://x/api/// ", "https://x/api///", "https://x/api"},
             {"///", "///", ""},
         }) {
        EXPECT_EQ(core::trim(c.in), c.trimmed) << c.in;
        EXPECT_EQ(core::trimSpaceAndSlashes(c.in), c.noSlash) << c.in;
    }
}

TEST(Text, Utf8Validation) {
    EXPECT_TRUE(core::isValidUtf8("Tải Game từ Google Drive"));
    EXPECT_TRUE(core::isValidUtf8(""));
    EXPECT_FALSE(core::isValidUtf8("\xC3"));          // truncated
    EXPECT_FALSE(core::isValidUtf8("\xC0\xAF"));      // overlong
    // Well-formed in its bit patterns, but it decodes to 0xD800, so only the range check after
    // decoding can refuse it.
    EXPECT_FALSE(core::isValidUtf8("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(core::isValidUtf8("\xFF"));
}
