#include "core/letter_case.h"

#include <gtest/gtest.h>

namespace {

struct LowerCase {
    const char* text;
    const char* lower;
};

TEST(LetterCase, LowersEveryVietnameseCapital) {
    // Each capital of the Vietnamese alphabet with each tone mark, as
    // precomposed letters (Latin-1, Latin Extended-A and -B, Latin Extended
    // Additional).
    const LowerCase cases[] = {
        {"AÀÁẢÃẠ", "aàáảãạ"},
        {"ĂẰẮẲẴẶ", "ăằắẳẵặ"},
        {"ÂẦẤẨẪẬ", "âầấẩẫậ"},
        {"EÈÉẺẼẸ", "eèéẻẽẹ"},
        {"ÊỀẾỂỄỆ", "êềếểễệ"},
        {"IÌÍỈĨỊ", "iìíỉĩị"},
        {"OÒÓỎÕỌ", "oòóỏõọ"},
        {"ÔỒỐỔỖỘ", "ôồốổỗộ"},
        {"ƠỜỚỞỠỢ", "ơờớởỡợ"},
        {"UÙÚỦŨỤ", "uùúủũụ"},
        {"ƯỪỨỬỮỰ", "ưừứửữự"},
        {"YỲÝỶỸỴ", "yỳýỷỹỵ"},
        {"Đ", "đ"},
        {"THƯ MỤC/Đường Dẫn", "thư mục/đường dẫn"},
        // Small letters, digits and signs stay as they are.
        {"aàăâđ09_-/.|", "aàăâđ09_-/.|"},
        // Other Latin letters, Greek and Cyrillic.
        {"ÆØÞŸŁŒ", "æøþÿłœ"},
        {"ΑΒΓΆΈΉΊΌΎΏΣ", "αβγάέήίόύώσ"},
        {"МОСКВА ЁЖ ЇҐ", "москва ёж їґ"},
        // One letter to one: no folding into two letters, no normalisation.
        {"ẞ", "ß"},
        {"E\xCC\x82", "e\xCC\x82"},
        // Scripts without case, and bytes that are not UTF-8, are kept.
        {"游戏", "游戏"},
        {"A\xFF" "B\xC3", "a\xFF" "b\xC3"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::toLowerUnicode(c.text), c.lower) << c.text;
}

}  // namespace
