/*
 * Checks the update path rules against fixed inputs and exact answers, including the Vietnamese
 * error texts, so a changed message fails here as well. Cleaning is covered by a table plus a
 * separate test for paths with NUL bytes, which the table's C strings cannot hold. The remaining
 * tests cover the root manifest, URL escaping and the files left out of a manifest.
 */
#include "manifest/update_paths.h"

#include <gtest/gtest.h>

#include <string>

TEST(UpdatePaths, CleanUpdateRelPathTable) {
    struct Case {
        const char* in;
        const char* want;  // nullptr: refused with `error`
        const char* error;
    };
    // Accepted rows pair forms that need cleaning with names that only look like "..", such as
    // "..data/a". Refused rows separate a path with nothing left ("///") from one that ends at or
    // above the root ("a/..").
    const Case cases[] = {
        {"data/a.txt", "data/a.txt", nullptr},
        {"  data\\sub\\a.txt ", "data/sub/a.txt", nullptr},
        {"///data//a.txt", "data/a.txt", nullptr},
        {"data/./x/../a.txt", "data/a.txt", nullptr},
        {"..data/a", "..data/a", nullptr},
        {"a.../b..", "a.../b..", nullptr},
        {"d/a b.txt", "d/a b.txt", nullptr},
        {"data/a.txt/", "data/a.txt", nullptr},
        {"data/a.txt\t", "data/a.txt", nullptr},
        {"\fdata/a.txt", "data/a.txt", nullptr},
        {"data/.", "data", nullptr},
        {"./data", "data", nullptr},
        {"data\\a.txt", "data/a.txt", nullptr},
        {"", nullptr, "đường dẫn update trống"},
        {"   ", nullptr, "đường dẫn update trống"},
        {"///", nullptr, "đường dẫn update trống"},
        {"..", nullptr, "đường dẫn update không hợp lệ: .."},
        {".", nullptr, "đường dẫn update không hợp lệ: ."},
        {"a/..", nullptr, "đường dẫn update không hợp lệ: a/.."},
        {"a/../../etc/x", nullptr, "đường dẫn update không hợp lệ: a/../../etc/x"},
        {"\\..\\x", nullptr, "đường dẫn update không hợp lệ: ../x"},
    };
    for (const auto& c : cases) {
        auto got = game::cleanUpdateRelPath(c.in);
        // A null `want` marks a refusal; only then is `error` read, as it is null in the accepted
        // rows.
        if (c.want) {
            ASSERT_TRUE(got.ok()) << c.in << ": " << got.error().text();
            EXPECT_EQ(*got, c.want) << c.in;
        } else {
            ASSERT_FALSE(got.ok()) << c.in;
            EXPECT_EQ(got.error().text(), c.error) << c.in;
        }
    }
}

TEST(UpdatePaths, PathsHoldingANulByteAreRefused) {
    // The system cuts a name at its first NUL: "..\0/x" would name the parent.
    using namespace std::string_literals;
    // The s suffix keeps the bytes after a NUL, where a plain C string would stop. "data/a.txt\0"
    // also shows that trimming leaves a trailing NUL in place; if it were stripped, the path would
    // be accepted.
    for (const std::string& in : {"..\0/x"s, "data/a.txt\0"s, "\0"s, "a\0b/c"s}) {
        auto got = game::cleanUpdateRelPath(in);
        ASSERT_FALSE(got.ok()) << *got;
        // The message repeats the input byte for byte because none of these inputs has a
        // backslash, outer space or leading slash to clean.
        EXPECT_EQ(got.error().text(), "đường dẫn update không hợp lệ: " + in);
    }
}

TEST(UpdatePaths, OnlyTheRootManifestIsIgnored) {
    EXPECT_TRUE(game::isIgnoredUpdateRelPath("list.pak"));
    EXPECT_TRUE(game::isIgnoredUpdateRelPath("LIST.PAK"));
    EXPECT_TRUE(game::isIgnoredUpdateRelPath("/List.Pak/"));
    EXPECT_TRUE(game::isIgnoredUpdateRelPath("\\list.pak"));
    EXPECT_FALSE(game::isIgnoredUpdateRelPath("data/list.pak"));
    // The whole name has to match, so a longer name that starts with list.pak is an ordinary file.
    EXPECT_FALSE(game::isIgnoredUpdateRelPath("list.pak.bak"));
}

TEST(UpdatePaths, EscapesEachSegment) {
    EXPECT_EQ(game::escapeUpdateURLPath("data/my file.txt"), "data/my%20file.txt");
    // The leading backslash becomes a "/" and is dropped. Each accented letter is three UTF-8
    // bytes, hence three escapes.
    EXPECT_EQ(game::escapeUpdateURLPath("\\dữ liệu\\a.pak"), "d%E1%BB%AF%20li%E1%BB%87u/a.pak");
    // "%" is itself encoded, so a path that is already escaped would be escaped a second time.
    EXPECT_EQ(game::escapeUpdateURLPath("a;b,c?d#e%f"), "a%3Bb%2Cc%3Fd%23e%25f");
    EXPECT_EQ(game::escapeUpdateURLPath("keep-_.~$&+:=@"), "keep-_.~$&+:=@");
}

TEST(UpdatePaths, ManifestSkipRules) {
    EXPECT_TRUE(game::shouldSkipClientManifestFile("list.pak", "list.pak"));
    EXPECT_TRUE(game::shouldSkipClientManifestFile("Data\\LIST.PAK", "LIST.PAK"));
    EXPECT_TRUE(game::shouldSkipClientManifestFile("a/x.TMP", "x.TMP"));
    EXPECT_TRUE(game::shouldSkipClientManifestFile("a/x.Part", "x.Part"));
    EXPECT_TRUE(game::shouldSkipClientManifestFile("error.log", "error.log"));
    EXPECT_TRUE(game::shouldSkipClientManifestFile("list.pak.blocks", "list.pak.blocks"));
    EXPECT_TRUE(game::shouldSkipClientManifestFile("data/List.Pak.Blocks", "List.Pak.Blocks"));
    // Ends in "list.pak" without a "/" before it, so neither the exact match nor the suffix match
    // applies.
    EXPECT_FALSE(game::shouldSkipClientManifestFile("mylist.pak", "mylist.pak"));
    EXPECT_FALSE(game::shouldSkipClientManifestFile("mylist.pak.blocks", "mylist.pak.blocks"));
    EXPECT_FALSE(game::shouldSkipClientManifestFile("a/log.txt", "log.txt"));
}
