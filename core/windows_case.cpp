/*
 * Compares two UTF-8 names without regard to case by folding each code point to upper case with
 * fixed rules, so the result does not depend on the system or locale. Code points that no rule
 * covers stand for themselves.
 */
#include "core/windows_case.h"

#include <cstddef>

#include "core/letter_case.h"

namespace core {

namespace {

// Pairs laid out upper, lower, upper, lower... from an even (or odd) start.
char32_t pairUp(char32_t c, bool upperIsEven) { return ((c & 1) == 0) == upperIsEven ? c : c - 1; }

// An inclusive range of alternating pairs; the flag tells which parity is upper case. With it set,
// 0x0101 goes to 0x0100; with it clear, 0x013A goes to 0x0139.
struct PairRange {
    char32_t first, last;
    bool upperIsEven;
};

constexpr PairRange kPairs[] = {
    {0x0100, 0x012F, true},  {0x0132, 0x0137, true},  {0x0139, 0x0148, false}, {0x014A, 0x0177, true},
    {0x0179, 0x017E, false}, {0x01A0, 0x01A5, true},  {0x01CD, 0x01DC, false}, {0x01DE, 0x01EF, true},
    {0x01F8, 0x021F, true},  {0x0222, 0x0233, true},  {0x0460, 0x0481, true},  {0x048A, 0x04BF, true},
    {0x04C1, 0x04CE, false}, {0x04D0, 0x052F, true},  {0x1E00, 0x1E95, true},  {0x1EA0, 0x1EFF, true},
};

}  // namespace

char32_t windowsUpcase(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c < 0xE0) return c;
    // 0xF7 is the division sign, which sits among the letters but has no upper case.
    if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
    if (c == 0xFF) return 0x178;
    for (const auto& r : kPairs)
        if (c >= r.first && c <= r.last) return pairUp(c, r.upperIsEven);
    switch (c) {
        case 0x01AF: case 0x01B0: return 0x01AF;  // Ư ư
        case 0x03C2: return 0x03A3;               // final sigma
        case 0x03AC: return 0x0386;
        case 0x03CC: return 0x038C;
        case 0x03CD: return 0x038E;
        case 0x03CE: return 0x038F;
        default: break;
    }
    if (c >= 0x03AD && c <= 0x03AF) return c - 0x25;
    if ((c >= 0x03B1 && c <= 0x03C1) || (c >= 0x03C3 && c <= 0x03CB)) return c - 0x20;
    if (c >= 0x0430 && c <= 0x044F) return c - 0x20;
    if (c >= 0x0450 && c <= 0x045F) return c - 0x50;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
    return c;
}

bool equalAsWindowsNames(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (windowsUpcase(nextCodePoint(a, i)) != windowsUpcase(nextCodePoint(b, j))) return false;
    // Both must be used up, or a name would equal any longer one that starts with it.
    return i == a.size() && j == b.size();
}

}  // namespace core
