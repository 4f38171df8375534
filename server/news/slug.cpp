/*
 * Makes URL slugs from titles and checks finished slugs. slugify walks the title one code point at
 * a time: next decodes the UTF-8, fold maps the result to a lower-case letter, a digit or a dash,
 * and slugify merges the dashes. A title with nothing usable gives an empty string, which
 * validSlug rejects.
 */
#include "server/news/slug.h"

#include <cstdint>
#include <string_view>

namespace news {

namespace {

// Each group lists the accented forms (lower and upper case) of one base letter.
struct Fold {
    char base;
    std::u32string_view forms;
};
constexpr Fold kFolds[] = {
    {'a', U"àáạảãâầấậẩẫăằắặẳẵÀÁẠẢÃÂẦẤẬẨẪĂẰẮẶẲẴ"},
    {'e', U"èéẹẻẽêềếệểễÈÉẸẺẼÊỀẾỆỂỄ"},
    {'i', U"ìíịỉĩÌÍỊỈĨ"},
    {'o', U"òóọỏõôồốộổỗơờớợởỡÒÓỌỎÕÔỒỐỘỔỖƠỜỚỢỞỠ"},
    {'u', U"ùúụủũưừứựửữÙÚỤỦŨƯỪỨỰỬỮ"},
    {'y', U"ỳýỵỷỹỲÝỴỶỸ"},
    {'d', U"đĐ"},
};

// Decodes one UTF-8 sequence at s[i]; advances i. Invalid bytes give 0.
char32_t next(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0) return 0;
    // The mask keeps the payload bits of the lead byte. For đ, bytes C4 91 in hex: C4 & 1F = 4,
    // then (4 << 6) | 11 = 111, which is U+0111.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return 0;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

char fold(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return static_cast<char>(cp - 'A' + 'a');
    if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9')) return static_cast<char>(cp);
    for (const auto& f : kFolds)
        if (f.forms.find(cp) != std::u32string_view::npos) return f.base;
    return '-';
}

}  // namespace

std::string slugify(const std::string& title) {
    std::string out;
    for (size_t i = 0; i < title.size();) {
        char c = fold(next(title, i));
        // Skips a dash at the start or right after another one, so " -- " between two words leaves
        // a single dash.
        if (c == '-' && (out.empty() || out.back() == '-')) continue;
        out.push_back(c);
        // Output is one byte per character, so the result stays under validSlug's limit of 120.
        // The trim after the loop also removes a dash left at the cut.
        if (out.size() >= 100) break;
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

bool validSlug(const std::string& s) {
    if (s.empty() || s.size() > 120 || s.front() == '-' || s.back() == '-') return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

}  // namespace news
