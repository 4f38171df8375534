#include "manifest/clean_path.h"

#include <gtest/gtest.h>

#include "core/path_text.h"

TEST(CleanPath, CleansLexically) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "."},           {".", "."},         {"a//b", "a/b"},       {"a/./b/", "a/b"},
        {"a/../b", "b"},     {"a/..", "."},      {"../a", "../a"},      {"a/../../b", "../b"},
        {"/../a", "/a"},     {"/", "/"},         {"//a///b//", "/a/b"}, {"./..data", "..data"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(game::cleanPath(in), want) << in;
}

TEST(CleanPath, JoinKeepsEverythingRelativeToTheBase) {
    EXPECT_EQ(game::joinClean("/game", "/etc/passwd"), "/game/etc/passwd");
    EXPECT_EQ(game::joinClean("/game", "data\\sub\\f.txt"), "/game/data/sub/f.txt");
    EXPECT_EQ(game::joinClean("/game/", "a/../b"), "/game/b");
    EXPECT_EQ(game::joinClean("/game", "../x"), "/x");
}

TEST(CleanPath, WithinNeedsASeparatorAfterTheRoot) {
    EXPECT_TRUE(game::isWithin("/game", "/game"));
    EXPECT_TRUE(game::isWithin("/game/", "/game/a/b"));
    EXPECT_FALSE(game::isWithin("/game", "/game2/a"));
    EXPECT_FALSE(game::isWithin("/game", "/"));
    EXPECT_TRUE(game::isWithin("/", "/anything"));
}

TEST(CleanPath, SamePathComparesCleanedAbsolutePaths) {
    EXPECT_TRUE(game::samePath("/tmp/a/../b", "/tmp/b"));
    EXPECT_TRUE(game::samePath("/tmp//b/", "/tmp/b"));
    auto cwd = std::filesystem::current_path();
    EXPECT_TRUE(game::samePath("rel/x", cwd / "rel" / "x"));
#ifdef _WIN32
    EXPECT_TRUE(game::samePath("C:\\Games\\Tavrin\\GAME.EXE", "c:/games/tavrin/game.exe"));
    EXPECT_TRUE(game::samePath(cwd / core::pathFromUtf8("Thư Mục"), cwd / core::pathFromUtf8("THƯ MỤC")));
    EXPECT_FALSE(game::samePath(cwd / core::pathFromUtf8("Thư Mục"), cwd / core::pathFromUtf8("Thu Muc")));
#else
    EXPECT_FALSE(game::samePath("/tmp/B", "/tmp/b"));
#endif
}

TEST(CleanPath, WindowsPathTextComparesAsWindowsDoes) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:\\Games\\Tavrin", "c:/games/tavrin", true},
        {"C:\\Games\\Tavrin\\", "C:/Games/Tavrin", true},
        {"C:/Games/./Tavrin/../Tavrin", "C:/Games/Tavrin", true},
        {"D:/Trò Chơi/Đăng Nhập", "d:\\TRÒ CHƠI\\đăng nhập", true},
        {"C:/Games/Tavrin", "C:/Games/Tavrin2", false},
        {"C:/Games/Tavrin", "D:/Games/Tavrin", false},
        {"C:/Games/Straße", "C:/Games/STRASSE", false},
    };
    for (const auto& c : cases) EXPECT_EQ(game::sameWindowsPathText(c.a, c.b), c.same) << c.a << " | " << c.b;
}
