#include "core/windows_case.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* a;
    const char* b;
    bool equal;
};

TEST(WindowsNames, CompareAsTheFileSystemDoes) {
    const NameCase cases[] = {
        {"Game.EXE", "game.exe", true},
        {"C:/Games/Tavrin", "c:/games/tavrin", true},
        // Vietnamese: đ, ơ, ư and the tone-marked vowels of Latin Extended Additional.
        {"Đường Dẫn/Thư Mục", "đường dẫn/thư mục", true},
        {"ẾẠỜỮỴ", "ếạờữỵ", true},
        {"Ơn", "ơN", true},
        {"ÀÉÎÕÜÝ", "àéîõüý", true},
        {"ÿ", "Ÿ", true},
        {"ΣΟΦΊΑ", "σοφία", true},
        {"Σ", "ς", true},
        {"МОСКВА ЁЖ", "москва ёж", true},
        {"ＡＢＣ", "ａｂｃ", true},
        // Different letters, lengths, separators stay different.
        {"game.exe", "game.ex", false},
        {"a", "b", false},
        {"a/b", "a\\b", false},
        {"×", "÷", false},
        // No one-to-two folding and no normalisation.
        {"straße", "STRASSE", false},
        {"\xE1\xBA\xBF", "e\xCC\x82\xCC\x81", false},
        // Outside the table: compared exactly.
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", false},
        {"游戏", "游戏", true},
        // Bytes that are not UTF-8 match only themselves.
        {"a\xFF", "a\xFF", true},
        {"a\xFF", "A\xFF", true},
        {"a\xFF", "a\xFE", false},
        {"\xC3", "\xC3\xA0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::equalAsWindowsNames(c.a, c.b), c.equal) << c.a << " | " << c.b;
        EXPECT_EQ(core::equalAsWindowsNames(c.b, c.a), c.equal) << c.b << " | " << c.a;
    }
}

TEST(WindowsNames, UpcaseIsOneToOneOnItsRanges) {
    // Every lower-case partner maps to an upper-case letter that maps to itself.
    for (char32_t c = 0; c < 0x10000; ++c) {
        char32_t up = core::windowsUpcase(c);
        EXPECT_EQ(core::windowsUpcase(up), up) << std::hex << static_cast<uint32_t>(c);
    }
    EXPECT_EQ(core::windowsUpcase(U'ư'), U'Ư');
    EXPECT_EQ(core::windowsUpcase(U'đ'), U'Đ');
    EXPECT_EQ(core::windowsUpcase(U'ỹ'), U'Ỹ');
    EXPECT_EQ(core::windowsUpcase(U'ß'), U'ß');
    EXPECT_EQ(core::windowsUpcase(U'ı'), U'ı');
}

}  // namespace
