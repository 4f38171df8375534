/*
 * Pins down the cleaning rules with a table of paths and their names, then the NUL refusal and the
 * joining of names.
 */
#include "launcher/ui/request_path.h"

#include <gtest/gtest.h>

namespace launcher::ui {
namespace {

TEST(RequestPath, CleansIntoTheTree) {
    struct Case {
        std::string path;
        std::string name;
    } cases[] = {
        {"", ""},
        {"/", ""},
        {"/index.html", "index.html"},
        {"/tin-tuc/", "tin-tuc/"},
        {"/tin-tuc", "tin-tuc"},
        {"\\tin-tuc\\su-kien", "tin-tuc/su-kien"},
        {"/a/../b", "b"},
        {"/a/./b//c", "a/b/c"},
        {"/../../etc/passwd", "etc/passwd"},
        {"/..", ""},
        {"/a/..", ""},
        {"/a/../", ""},
        {"//images", "images"},
        {"/images/.", "images"},
        {"/tin-tuc//", "tin-tuc/"},
        {"/..\\..\\x", "x"},
    };
    for (const auto& c : cases) {
        auto name = treeName(c.path);
        // Fatal, since the next line dereferences the result.
        ASSERT_TRUE(name.has_value()) << c.path;
        EXPECT_EQ(*name, c.name) << c.path;
    }
}

TEST(RequestPath, NulNamesNothing) {
    // Built with a length, because a C string would end at the NUL.
    EXPECT_FALSE(treeName(std::string("/a\0b", 4)).has_value());
    EXPECT_FALSE(treeName(std::string("\0", 1)).has_value());
}

// The base counts as a folder with or without its slash, so "index" gives "index/index.html", and
// ".." in the relative name removes the base's last segment.
TEST(RequestPath, JoinCleans) {
    EXPECT_EQ(joinTreeName("huong-dan/", "index.html"), "huong-dan/index.html");
    EXPECT_EQ(joinTreeName("index", "index.html"), "index/index.html");
    EXPECT_EQ(joinTreeName("a/b/", "../index.html"), "a/index.html");
}

}  // namespace
}  // namespace launcher::ui
