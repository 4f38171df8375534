/*
 * Implements the text helpers as byte-wise ASCII operations that ignore the locale; only the UTF-8
 * check looks at whole characters. The trimming functions build on trimView, which narrows a view
 * without copying, and the others copy its result where the caller needs to own the text.
 */
#include "core/text.h"

#include <cstdint>

namespace core {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

std::string trim(std::string_view s) { return std::string(trimView(s)); }

std::string_view trimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string toLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string toUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view x) {
    // The size test must come first: with a longer `x` the subtraction would wrap and substr would
    // throw.
    return s.size() >= x.size() && s.substr(s.size() - x.size()) == x;
}

bool iequals(std::string_view a, std::string_view b) { return a.size() == b.size() && toLower(a) == toLower(b); }

std::string trimRight(std::string_view s, char c) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == c) --e;
    return std::string(s.substr(0, e));
}

// White space goes first, as it would hide the slashes: "a// " becomes "a//", then "a".
std::string trimSpaceAndSlashes(std::string_view s) { return trimRight(trim(s), '/'); }

bool isBlank(std::string_view s) { return trimView(s).empty(); }  // no copy: s may be a whole manifest

std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    // Empty pieces are kept, so n separators give n + 1 pieces: "a,,b" gives "a", "", "b", and
    // empty text gives one empty piece.
    for (;;) {
        size_t pos = s.find(sep, start);
        if (pos == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            return out;
        }
        out.emplace_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    // An empty `from` matches at every position, so the loop below would never end.
    if (from.empty()) return s;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Steps over the inserted text, so replacing "a" with "aa" does not match its own output
        // again.
        pos += to.size();
    }
    return s;
}

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<uint8_t>(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        // `n` is the number of continuation bytes and `cp` starts with the lead byte's payload
        // bits.
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        if (i + n >= s.size()) return false;  // truncated sequence
        for (size_t k = 1; k <= n; ++k) {
            auto cc = static_cast<uint8_t>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects values that fit a shorter form, surrogates and values past U+10FFFF: C0 AF
        // decodes to 0x2F, below the 0x80 a two-byte form must reach.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::string lastPathElement(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace core
