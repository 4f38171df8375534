#include "core/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nestedObjects(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    text += std::string(depth, '}');
    return text;
}

TEST(ParseJson, NestingUpToTheLimitIsRead) {
    auto arrays = core::parseJson(nestedArrays(core::kMaxJsonDepth));
    ASSERT_TRUE(arrays) << arrays.error().text();
    auto objects = core::parseJson(nestedObjects(core::kMaxJsonDepth));
    ASSERT_TRUE(objects) << objects.error().text();
    EXPECT_EQ(core::dumpJson(*objects), nestedObjects(core::kMaxJsonDepth));
}

TEST(ParseJson, DeeperNestingIsRefusedWhileParsing) {
    const std::string expected = "invalid JSON: nested deeper than 64 levels";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"arrays one too deep", nestedArrays(core::kMaxJsonDepth + 1)},
        {"objects one too deep", nestedObjects(core::kMaxJsonDepth + 1)},
        {"mixed, inside an object", "{\"name\":\"x\",\"args\":[" + nestedObjects(core::kMaxJsonDepth) + "]}"},
        // The size an attacker sends: far too deep to copy or print recursively.
        {"150,000 levels", "{\"name\":\"x\",\"args\":[" + nestedArrays(150000) + "]}"},
        // Never closed: refused at the limit, not at the end of the text.
        {"unterminated", std::string(200000, '[')},
    };
    for (const auto& c : cases) {
        auto parsed = core::parseJson(c.text);
        ASSERT_FALSE(parsed) << c.what;
        EXPECT_EQ(parsed.error().text(), expected) << c.what;
    }
}

TEST(ParseJson, MalformedTextIsAnError) {
    for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "\"\xff\""}) {
        auto parsed = core::parseJson(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error().text(), "invalid JSON") << text;
    }
}

TEST(AppendJsonString, WritesWhatDumpJsonWrites) {
    const std::string cases[] = {
        "",
        "data/file1.pak",
        "Thư mục/tên đẹp.txt",
        "quote \" and backslash \\",
        std::string("control \x01\t\n\x1f end"),
        "not UTF-8 \xff\xc3 end",
        "\xe1\xba",  // cut in the middle of a letter
    };
    for (const auto& text : cases) {
        std::string out = "[";
        core::appendJsonString(out, text);
        EXPECT_EQ(out, "[" + core::dumpJson(core::Json(text))) << text;
    }
}

}  // namespace
