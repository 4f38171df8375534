/*
 * Cleans a title into a file name and encodes a script for PowerShell's command line. Both start
 * with decodeUtf8 and work on whole code points, so cutting or splitting cannot leave half a
 * character. The name goes back to UTF-8 through appendUtf8, while the script becomes UTF-16 bytes
 * and then base64. Malformed input is not rejected; it shows up as U+FFFD.
 */
#include "launcher/shortcut/shortcut_name.h"

#include <cstdint>
#include <vector>

namespace launcher {

namespace {

// Code points of a UTF-8 text; a byte that does not start a valid sequence
// stands for U+FFFD.
std::vector<char32_t> decodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 110 means 2, 1110 means 3, 11110 means 4. A
        // stray continuation byte gets 0, which marks it invalid.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // Tested before the loop so that s[i + k] stays inside the text when a sequence is cut off
        // at the end.
        bool valid = len > 0 && i + len <= s.size();
        for (int k = 1; valid && k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest code point that needs each length, indexed by len. It rejects overlong forms:
        // C0 AF decodes to 0x2F, below the 0x80 a two-byte form must reach.
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
        if (!valid) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so decoding picks up again at once: E1 41 gives U+FFFD and
            // then 'A'.
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

// Expects a code point that decodeUtf8 let through. U+1EA1 takes the three-byte branch and becomes
// E1 BA A1.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Unicode white space (the White_Space property).
bool isSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool isForbiddenInFileName(char32_t c) {
    switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
        return true;
    default:
        return c <= 0x1F;
    }
}

// Removes matches from the two ends only; a text made up of matches ends with b == e and gives an
// empty result.
std::vector<char32_t> trimmed(std::vector<char32_t> s, bool (*drop)(char32_t)) {
    size_t b = 0, e = s.size();
    while (b < e && drop(s[b])) ++b;
    while (e > b && drop(s[e - 1])) --e;
    return std::vector<char32_t>(s.begin() + b, s.begin() + e);
}

}  // namespace

std::string sanitizeShortcutName(std::string_view text) {
    auto cps = trimmed(decodeUtf8(text), isSpace);
    // Replaced by a blank rather than removed, so that "a/b" becomes "a b" and not "ab".
    for (auto& c : cps)
        if (isForbiddenInFileName(c)) c = ' ';
    // Split at white space and join with single blanks.
    std::vector<char32_t> joined;
    bool pendingBlank = false;
    for (char32_t c : cps) {
        if (isSpace(c)) {
            // The blank is only remembered here and written before the next visible character, so
            // neither a leading nor a trailing one gets in.
            pendingBlank = !joined.empty();
            continue;
        }
        if (pendingBlank) joined.push_back(' ');
        pendingBlank = false;
        joined.push_back(c);
    }
    // Dots and blanks are dropped by one test because they can alternate at an end, as in "Name .
    // .".
    joined = trimmed(std::move(joined), [](char32_t c) { return c == '.' || c == ' '; });
    if (joined.size() > 80) joined.resize(80);
    // The cut can expose a blank: 79 letters followed by " y" is cut to 80 characters ending in a
    // blank, and this leaves 79.
    joined = trimmed(std::move(joined), isSpace);
    std::string out;
    for (char32_t c : joined) appendUtf8(out, c);
    return out;
}

std::string powershellEncodedCommand(std::string_view script) {
    std::string bytes;
    for (char32_t cp : decodeUtf8(script)) {
        auto unit = [&bytes](uint16_t u) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        };
        // Above U+FFFF a surrogate pair is needed. U+1F600 less 0x10000 is 0xF600, giving D83D and
        // DE00, stored as 3D D8 00 DE.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            unit(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            unit(static_cast<uint16_t>(cp));
        }
    }
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes form 24 bits, read as four 6-bit digits. "a" is the bytes 61 00, so the
        // digits are 24, 16 and 0, and the missing third byte turns the last into '=': "YQA=".
        uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

}  // namespace launcher
